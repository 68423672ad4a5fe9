#pragma once

#include "ui/MpvLibrary.h"

#include <memory>

namespace vistrel {

// libmpv's two handles, each released by its own function when its owner goes.
struct TMpvHandleRelease {
    void operator()(mpv_handle* handle) const { Mpv().TerminateDestroy(handle); }
};
using TMpvHandle = std::unique_ptr<mpv_handle, TMpvHandleRelease>;

// Frees mpv's textures: the OpenGL context they were made in must be current.
struct TMpvRenderContextRelease {
    void operator()(mpv_render_context* context) const { Mpv().RenderContextFree(context); }
};
using TMpvRenderContext = std::unique_ptr<mpv_render_context, TMpvRenderContextRelease>;

} // namespace vistrel
