#include "ui/GuideProgressLine.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace vistrel {

namespace {

QColor Mix(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(static_cast<float>(a.redF() * share + b.redF() * (1 - share)),
                            static_cast<float>(a.greenF() * share + b.greenF() * (1 - share)),
                            static_cast<float>(a.blueF() * share + b.blueF() * (1 - share)));
}
} // namespace

TGuideProgressLine::TGuideProgressLine(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TGuideProgressLine::setValue(int value) {
    value = std::clamp(value, 0, kMaximum);
    if (value != value_) {
        value_ = value;
        update();
    }
}

QSize TGuideProgressLine::sizeHint() const {
    return {100, Thickness()};
}

QSize TGuideProgressLine::minimumSizeHint() const {
    return {1, Thickness()};
}

int TGuideProgressLine::Thickness() const {
    // Thin beside the text, a little thicker with a larger font.
    return std::max(3, fontMetrics().height() / 6);
}

void TGuideProgressLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    // The highlight leaned towards the text, so that it stands out from the background even where a
    // skin makes the highlight pale.
    const QColor done = Mix(colours.color(QPalette::Highlight), colours.color(QPalette::WindowText), 0.6);
    // The rest of the programme: the same colour faded into whatever lies behind, which a skin may
    // paint in colours the palette does not know.
    QColor toCome = done;
    toCome.setAlphaF(0.35f);
    painter.fillRect(rect(), toCome);
    QRect part(0, 0, static_cast<int>(static_cast<long long>(width()) * value_ / kMaximum), height());
    if (layoutDirection() == Qt::RightToLeft) {
        part.moveRight(width() - 1);
    }
    painter.fillRect(part, done);
}

} // namespace vistrel
