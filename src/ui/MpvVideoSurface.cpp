#include "ui/MpvVideoSurface.h"

#include "ui/MpvLibrary.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWidget>
#include <cmath>
#include <memory>
#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace vistrel {

namespace {

void* GetProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context != nullptr ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// The events on which Qt makes the surface's context current and draws.
bool IsDrawing(QEvent::Type type) {
    switch (type) {
    case QEvent::Expose:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Resize:
        return true;
    default:
        return false;
    }
}

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

TMpvVideoSurface::TMpvVideoSurface(mpv_handle* handle, QWidget* inputTarget)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), handle_(handle), inputTarget_(inputTarget) {
    // Clicks and keys go to the window below, where the picture area takes them like any widget.
    setFlag(Qt::WindowTransparentForInput);
}

TMpvVideoSurface::~TMpvVideoSurface() {
    // The base class destroys the context after this object is gone; free mpv's part now.
    if (context() != nullptr) {
        disconnect(context(), nullptr, this, nullptr);
    }
    FreeRenderContext();
}

void TMpvVideoSurface::initializeGL() {
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TMpvVideoSurface::FreeRenderContext,
            Qt::DirectConnection);
    mpv_opengl_init_params glInit{&GetProcAddress, nullptr};
    const char* apiType = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(apiType)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* render = nullptr;
    const int status = Mpv().RenderContextCreate(&render, handle_, params);
    if (status < 0) {
        emit RenderFailed(QString::fromUtf8(Mpv().ErrorString(status)));
        return;
    }
    render_.reset(render);
    Mpv().RenderContextSetUpdateCallback(
        render_.get(),
        [](void* surface) {
            auto* self = static_cast<TMpvVideoSurface*>(surface);
            if (!self->updatePosted_.exchange(true)) {
                QMetaObject::invokeMethod(self, "ProcessUpdate", Qt::QueuedConnection);
            }
        },
        this);
    emit RenderStarted();
}

void TMpvVideoSurface::FreeRenderContext() {
    if (render_) {
        // mpv releases its textures in the context they were made in.
        makeCurrent();
        render_.reset();
        doneCurrent();
    }
}

void TMpvVideoSurface::ProcessUpdate() {
    updatePosted_ = false;
    if (render_ == nullptr) {
        return;
    }
    makeCurrent();
    const std::uint64_t flags = Mpv().RenderContextUpdate(render_.get());
    doneCurrent();
    if ((flags & MPV_RENDER_UPDATE_FRAME) != 0) {
        update();
    }
}

QImage TMpvVideoSurface::GrabPicture() {
    if (handle() == nullptr || !isExposed() || context() == nullptr || !context()->isValid()) {
        return {};
    }
    makeCurrent();
    paintGL();
    return grabFramebuffer();
}

void TMpvVideoSurface::paintGL() {
    // Without a working context (no OpenGL on this display) there is nothing to draw with; the
    // player has been told through RenderFailed.
    if (!context()->isValid()) {
        return;
    }
    if (render_ == nullptr) {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    mpv_render_frame_info next{};
    Mpv().RenderContextGetInfo(render_.get(), {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next});
    const bool fresh = (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0 &&
                       (next.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT)) == 0;

    const qreal ratio = devicePixelRatio();
    mpv_opengl_fbo target{static_cast<int>(defaultFramebufferObject()),
                          static_cast<int>(std::lround(width() * ratio)),
                          static_cast<int>(std::lround(height() * ratio)), 0};
    // OpenGL has its origin at the bottom; mpv draws upside down without this.
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    Mpv().RenderContextRender(render_.get(), params);
    if (fresh) {
        emit FrameDrawn();
    }
}

bool TMpvVideoSurface::event(QEvent* event) {
    // Closing the window takes the native windows inside it away at once, yet an expose that the
    // windowing system sent before the close still arrives. Qt would then make the context on no
    // surface at all and call OpenGL functions it never loaded; there is nothing to draw on.
    if (handle() == nullptr && IsDrawing(event->type())) {
        return true;
    }
    // Where the windowing system does not let input through, it is handed on here: the surface
    // covers its widget exactly, so positions need no change.
    if (inputTarget_ != nullptr && IsInput(event->type())) {
        std::unique_ptr<QEvent> copy(event->clone());
        QCoreApplication::sendEvent(inputTarget_, copy.get());
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, mouse->position().toPoint(),
                                       mouse->globalPosition().toPoint(), mouse->modifiers());
                QCoreApplication::sendEvent(inputTarget_, &menu);
            }
        }
        return true;
    }
    return QOpenGLWindow::event(event);
}

} // namespace vistrel
