#pragma once

#include <QOpenGLWidget>
#include <QString>
#include <atomic>

struct mpv_handle;
struct mpv_render_context;

namespace vistrel {

// Draws the pictures of one libmpv player through its render API. The render context lives as
// long as the widget's OpenGL context: it is made in initializeGL and freed, with the context
// current, before that context goes away.
class TMpvVideoWidget : public QOpenGLWidget {
    Q_OBJECT

public:
    TMpvVideoWidget(mpv_handle* handle, QWidget* parent = nullptr);
    ~TMpvVideoWidget() override;

    // mpv may open addresses only while this is true; until then it would have nowhere to draw.
    bool RenderReady() const { return render_ != nullptr; }

signals:
    // The render context was made; addresses may be opened from now on.
    void RenderStarted();
    // No render context could be made; nothing can be shown.
    void RenderFailed(const QString& reason);
    // A new picture (not a repeat of the last one) was drawn.
    void FrameDrawn();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void FreeRenderContext();
    Q_INVOKABLE void ProcessUpdate();

    mpv_handle* handle_;
    mpv_render_context* render_ = nullptr;
    std::atomic<bool> updatePosted_{false};
};

} // namespace vistrel
