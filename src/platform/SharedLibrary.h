#pragma once

#include <string>

namespace vistrel {

// A shared library opened at run time. It stays open for the rest of the process: libraries such as
// the player's start threads and register handlers of their own that must not lose their code.
class TSharedLibrary {
public:
    // Opens the library under the name the system's loader searches for; throws Exception with the
    // loader's reason when it cannot. Functions are bound on their first call, as for a library
    // the program is linked with: binding all of a large library's tree at once costs more.
    explicit TSharedLibrary(const std::string& name);

    // The address of the named function or variable; throws Exception when the library lacks it.
    void* Symbol(const char* symbolName) const;

    const std::string& Name() const { return name_; }

private:
    std::string name_;
    void* handle_ = nullptr;
};

} // namespace vistrel
