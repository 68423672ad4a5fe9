#pragma once

#include "ui/MpvHandles.h"

#include <QImage>
#include <QOpenGLWindow>
#include <QPointer>
#include <QString>
#include <atomic>

namespace vistrel {

// The native drawing surface of the picture: one libmpv player drawn through its render API. The
// render context lives as long as the surface's OpenGL context: it is made in initializeGL and
// freed, with the context current, before that context goes away. It draws only while it has a
// native window, which closing the window around it takes away at once. Input belongs to the
// widget the surface shows in: the surface lets it through to the window below, and any input
// that still reaches it is handed on to that widget.
class TMpvVideoSurface : public QOpenGLWindow {
    Q_OBJECT

public:
    TMpvVideoSurface(mpv_handle* handle, QWidget* inputTarget);
    ~TMpvVideoSurface() override;

    bool RenderReady() const { return render_ != nullptr; }
    // Draws the current picture again and reads it back: after a swap, what the window shows is
    // gone from the buffer that can be read.
    QImage GrabPicture();

signals:
    void RenderStarted();
    void RenderFailed(const QString& reason);
    // A new picture (not a repeat of the last one) was drawn.
    void FrameDrawn();

protected:
    void initializeGL() override;
    void paintGL() override;
    bool event(QEvent* event) override;

private:
    void FreeRenderContext();
    Q_INVOKABLE void ProcessUpdate();

    mpv_handle* handle_;
    QPointer<QWidget> inputTarget_;
    TMpvRenderContext render_;
    std::atomic<bool> updatePosted_{false};
};

} // namespace vistrel
