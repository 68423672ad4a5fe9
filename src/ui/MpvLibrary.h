#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vistrel {

class TSharedLibrary;

// libmpv's functions that the player calls. The program is not linked with libmpv: opening it and
// the many libraries it needs takes a good part of the start-up, so it is opened at run time, on a
// thread of its own while the program starts, and a missing library is reported by the program's
// own message instead of the system loader's.
struct TMpvFunctions {
    decltype(&::mpv_command_async) CommandAsync = nullptr;
    decltype(&::mpv_create) Create = nullptr;
    decltype(&::mpv_error_string) ErrorString = nullptr;
    decltype(&::mpv_get_property_async) GetPropertyAsync = nullptr;
    decltype(&::mpv_initialize) Initialize = nullptr;
    decltype(&::mpv_observe_property) ObserveProperty = nullptr;
    decltype(&::mpv_render_context_create) RenderContextCreate = nullptr;
    decltype(&::mpv_render_context_free) RenderContextFree = nullptr;
    decltype(&::mpv_render_context_get_info) RenderContextGetInfo = nullptr;
    decltype(&::mpv_render_context_render) RenderContextRender = nullptr;
    decltype(&::mpv_render_context_set_update_callback) RenderContextSetUpdateCallback = nullptr;
    decltype(&::mpv_render_context_update) RenderContextUpdate = nullptr;
    decltype(&::mpv_request_log_messages) RequestLogMessages = nullptr;
    decltype(&::mpv_set_option_string) SetOptionString = nullptr;
    decltype(&::mpv_set_property_async) SetPropertyAsync = nullptr;
    decltype(&::mpv_set_wakeup_callback) SetWakeupCallback = nullptr;
    decltype(&::mpv_terminate_destroy) TerminateDestroy = nullptr;
    decltype(&::mpv_wait_event) WaitEvent = nullptr;
};

// Opens one player library and finds its functions, once, on whichever thread comes first.
class TMpvLoader {
public:
    explicit TMpvLoader(std::string libraryName);
    // Waits for a load still running on its thread.
    ~TMpvLoader();
    TMpvLoader(const TMpvLoader&) = delete;
    TMpvLoader& operator=(const TMpvLoader&) = delete;

    // Starts the load on a thread of its own; does nothing when it was started already.
    void Start();
    // The functions, once the library is open: waits for the load started by Start, or loads now.
    // Throws Exception with the loader's reason when the library cannot be opened or lacks one.
    const TMpvFunctions& Functions();

private:
    void Load() noexcept;

    std::string libraryName_;
    std::once_flag loadOnce_;
    std::mutex startMutex_;
    std::thread thread_;
    // Kept open until the process ends (the library object closes nothing when it goes).
    std::unique_ptr<TSharedLibrary> library_;
    TMpvFunctions functions_;
    std::string failure_;
};

// The program's player library (the name it has on this system), loaded by the program's loader.
TMpvLoader& MpvLoader();
// The program's libmpv functions; see TMpvLoader::Functions.
inline const TMpvFunctions& Mpv() { return MpvLoader().Functions(); }

} // namespace vistrel
