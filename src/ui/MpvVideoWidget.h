#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

struct mpv_handle;

namespace vistrel {

class TMpvVideoSurface;

// The picture area of the player. It is an ordinary widget, black until a picture comes, that
// takes the keys, clicks and the right-click menu; the picture itself is drawn on a native OpenGL
// surface inside it. The surface is made just after the widget is first painted, so that loading
// the graphics driver never holds back the first showing of the window, and so that the window
// around it keeps drawing without OpenGL.
class TMpvVideoWidget : public QWidget {
    Q_OBJECT

public:
    TMpvVideoWidget(mpv_handle* handle, QWidget* parent = nullptr);
    ~TMpvVideoWidget() override;

    // mpv may open addresses only while this is true; until then it would have nowhere to draw.
    bool RenderReady() const;
    // The last picture drawn, at the surface's size in device pixels; null before the surface.
    QImage GrabPicture();
    // The drawing surface; null until it has been made.
    TMpvVideoSurface* Surface() const { return surface_; }

signals:
    // The render context was made; addresses may be opened from now on.
    void RenderStarted();
    // No render context could be made; nothing can be shown.
    void RenderFailed(const QString& reason);
    // A new picture (not a repeat of the last one) was drawn.
    void FrameDrawn();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateSurface();

    mpv_handle* handle_;
    TMpvVideoSurface* surface_ = nullptr;
    QWidget* container_ = nullptr;
    bool surfaceRequested_ = false;
};

} // namespace vistrel
