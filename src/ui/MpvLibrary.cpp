/*
 * Opens the player library at run time and resolves each libmpv entry point it needs, exactly
 * once. Start runs the load on a background thread; Functions either waits for that load or
 * performs it on the calling thread. The shared once_flag decides which of them runs it. The
 * outcome is either a full function table or a failure text, which is thrown again on every later
 * call.
 */
#include "ui/MpvLibrary.h"

#include "platform/Exception.h"
#include "platform/SharedLibrary.h"

#include <cstring>
#include <memory>
#include <utility>

namespace vistrel {

namespace {

// dlsym hands functions back as object pointers; POSIX guarantees the two have one form.
template <typename TFunction>
void Find(const TSharedLibrary& library, const char* name, TFunction& function) {
    // Makes sure the object pointer returned by the lookup can hold the function pointer.
    static_assert(sizeof(TFunction) == sizeof(void*));
    void* address = library.Symbol(name);
    // Copies the bits instead of casting, because C++ only conditionally supports a cast between
    // object and function pointers.
    std::memcpy(&function, &address, sizeof function);
}

} // namespace

TMpvLoader::TMpvLoader(std::string libraryName) : libraryName_(std::move(libraryName)) {}

TMpvLoader::~TMpvLoader() {
    // Holding the lock keeps a concurrent Start from assigning thread_ while it is checked and
    // joined.
    std::lock_guard lock(startMutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TMpvLoader::Start() {
    std::lock_guard lock(startMutex_);
    if (!thread_.joinable()) {
        // The thread also goes through the once_flag. If Functions got there first, this call
        // returns at once; otherwise Functions blocks until this load ends.
        thread_ = std::thread([this] { std::call_once(loadOnce_, &TMpvLoader::Load, this); });
    }
}

const TMpvFunctions& TMpvLoader::Functions() {
    // A second caller waits here until the first one's load has ended.
    std::call_once(loadOnce_, &TMpvLoader::Load, this);
    // Load never throws, so call_once counts even a failed load as done. It is never retried, and
    // each later call throws the same text.
    if (!failure_.empty()) {
        throw Exception(failure_);
    }
    return functions_;
}

void TMpvLoader::Load() noexcept {
    try {
        // The table and the library are stored only after every symbol was found, so a partly
        // filled table is never published.
        auto library = std::make_unique<TSharedLibrary>(libraryName_);
        TMpvFunctions functions;
        Find(*library, "mpv_command_async", functions.CommandAsync);
        Find(*library, "mpv_create", functions.Create);
        Find(*library, "mpv_error_string", functions.ErrorString);
        Find(*library, "mpv_get_property_async", functions.GetPropertyAsync);
        Find(*library, "mpv_initialize", functions.Initialize);
        Find(*library, "mpv_observe_property", functions.ObserveProperty);
        Find(*library, "mpv_render_context_create", functions.RenderContextCreate);
        Find(*library, "mpv_render_context_free", functions.RenderContextFree);
        Find(*library, "mpv_render_context_get_info", functions.RenderContextGetInfo);
        Find(*library, "mpv_render_context_render", functions.RenderContextRender);
        Find(*library, "mpv_render_context_set_update_callback", functions.RenderContextSetUpdateCallback);
        Find(*library, "mpv_render_context_update", functions.RenderContextUpdate);
        Find(*library, "mpv_request_log_messages", functions.RequestLogMessages);
        Find(*library, "mpv_set_option_string", functions.SetOptionString);
        Find(*library, "mpv_set_property_async", functions.SetPropertyAsync);
        Find(*library, "mpv_set_wakeup_callback", functions.SetWakeupCallback);
        Find(*library, "mpv_terminate_destroy", functions.TerminateDestroy);
        Find(*library, "mpv_wait_event", functions.WaitEvent);
        functions_ = functions;
        library_ = std::move(library);
    } catch (const std::exception& error) {
        // An empty failure_ means success to Functions, so an exception with an empty message
        // falls back to the library name.
        failure_ = error.what();
        if (failure_.empty()) {
            failure_ = libraryName_;
        }
    }
}

TMpvLoader& MpvLoader() {
    // A function-local static, created on the first call and thread-safe; at exit its destructor
    // joins a load still running.
    static TMpvLoader loader(VISTREL_PLAYER_LIBRARY);
    return loader;
}

} // namespace vistrel
