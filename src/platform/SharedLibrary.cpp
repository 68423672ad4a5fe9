#include "platform/SharedLibrary.h"

#include "platform/Exception.h"

#include <dlfcn.h>

namespace vistrel {

namespace {

// dlerror() holds the last failure of any thread's call; the text is taken at once.
std::string LoaderReason(const std::string& fallback) {
    const char* reason = dlerror();
    return reason != nullptr ? std::string(reason) : fallback;
}

} // namespace

TSharedLibrary::TSharedLibrary(const std::string& name) : name_(name) {
    handle_ = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle_ == nullptr) {
        throw Exception(LoaderReason(name + ": cannot open shared object file"));
    }
}

void* TSharedLibrary::Symbol(const char* symbolName) const {
    dlerror();
    void* address = dlsym(handle_, symbolName);
    if (address == nullptr) {
        throw Exception(LoaderReason(name_ + ": undefined symbol: " + symbolName));
    }
    return address;
}

} // namespace vistrel
