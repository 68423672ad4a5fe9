#include "ui/MpvVideoWidget.h"

#include "ui/MpvVideoSurface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <QPainter>

namespace vistrel {

namespace {
const QEvent::Type kCreateSurface = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

TMpvVideoWidget::TMpvVideoWidget(mpv_handle* handle, QWidget* parent) : QWidget(parent), handle_(handle) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TMpvVideoWidget::~TMpvVideoWidget() {
    // The container owns the surface; the surface frees mpv's render context as it goes, which
    // must happen before the player it draws for is gone.
    delete container_;
}

bool TMpvVideoWidget::RenderReady() const {
    return surface_ != nullptr && surface_->RenderReady();
}

QImage TMpvVideoWidget::GrabPicture() {
    return surface_ != nullptr ? surface_->GrabPicture() : QImage();
}

void TMpvVideoWidget::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
    if (!surfaceRequested_) {
        // From the event loop once this painting has reached the screen, after the work already
        // waiting there.
        surfaceRequested_ = true;
        QCoreApplication::postEvent(this, new QEvent(kCreateSurface), Qt::LowEventPriority);
    }
}

bool TMpvVideoWidget::event(QEvent* event) {
    if (event->type() == kCreateSurface) {
        CreateSurface();
        return true;
    }
    return QWidget::event(event);
}

void TMpvVideoWidget::resizeEvent(QResizeEvent*) {
    if (container_ != nullptr) {
        container_->setGeometry(rect());
    }
}

void TMpvVideoWidget::CreateSurface() {
    // A display without OpenGL gets no surface: drawing on one would fail inside Qt. The player
    // learns that it cannot show a picture, and says so when asked to play.
    if (QOpenGLContext probe; !probe.create()) {
        emit RenderFailed(QStringLiteral("OpenGL is not available on this display"));
        return;
    }
    surface_ = new TMpvVideoSurface(handle_, this);
    connect(surface_, &TMpvVideoSurface::RenderStarted, this, &TMpvVideoWidget::RenderStarted);
    connect(surface_, &TMpvVideoSurface::RenderFailed, this, &TMpvVideoWidget::RenderFailed);
    connect(surface_, &TMpvVideoSurface::FrameDrawn, this, &TMpvVideoWidget::FrameDrawn);
    container_ = QWidget::createWindowContainer(surface_, this);
    container_->setObjectName("PlayerSurface");
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setAttribute(Qt::WA_TransparentForMouseEvents);
    container_->setGeometry(rect());
    container_->show();
}

} // namespace vistrel
