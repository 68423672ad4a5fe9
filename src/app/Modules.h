#pragma once

#include <memory>

namespace vistrel {

class TQtMainThreadQueue;

// The process-wide objects of the program, brought up before any window exists and taken down
// after the main window is gone, in reverse order.
class TModules {
public:
    TModules();
    ~TModules();
    TModules(const TModules&) = delete;
    TModules& operator=(const TModules&) = delete;

    void StartUp();
    void ShutDown();

private:
    bool started_ = false;
    // Carries completions and synchronised calls of background work to the main thread.
    std::unique_ptr<TQtMainThreadQueue> mainThreadQueue_;
};

} // namespace vistrel
