#pragma once

namespace vistrel {

// The process-wide objects of the program, brought up before any window exists and taken down
// after the main window is gone, in reverse order.
class TModules {
public:
    TModules() = default;
    ~TModules();
    TModules(const TModules&) = delete;
    TModules& operator=(const TModules&) = delete;

    void StartUp();
    void ShutDown();

private:
    bool started_ = false;
};

} // namespace vistrel
