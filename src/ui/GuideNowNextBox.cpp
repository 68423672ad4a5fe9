/*
 * Builds the now-and-next box: two plain-text labels with the progress line between them in one
 * vertical layout, filled by Show from a TGuideNowNext and the current time. Show sets the
 * visibility of each part on its own and hides the whole box when neither programme is known.
 * Spacing follows the font; it is set at construction and again at every font change.
 */
#include "ui/GuideNowNextBox.h"

#include "ui/GuideProgressLine.h"
#include "ui/GuideTexts.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vistrel {

TGuideNowNextBox::TGuideNowNextBox(QWidget* parent) : QWidget(parent) {
    setObjectName("GuideNowNext");
    auto* layout = new QVBoxLayout(this);
    lblNow = new QLabel(this);
    lblNow->setObjectName("lblGuideNow");
    barNowProgress = new TGuideProgressLine(this);
    barNowProgress->setObjectName("barGuideNowProgress");
    lblNext = new QLabel(this);
    lblNext->setObjectName("lblGuideNext");
    for (QLabel* label : {lblNow, lblNext}) {
        // Plain text, so a title holding markup characters is shown as written.
        label->setTextFormat(Qt::PlainText);
        // A long title must not widen the window.
        label->setMinimumWidth(1);
        // Ignored lets the layout give the labels any width, down to the one pixel above; text
        // that does not fit is cut off.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    layout->addWidget(lblNow);
    layout->addWidget(barNowProgress);
    layout->addWidget(lblNext);
    // The height is fixed at the box's size hint, so spare height goes to the picture below.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ApplySpacing();
    hide();
}

void TGuideNowNextBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The base class handles the change first; then the gap is measured again in the new font.
    if (event->type() == QEvent::FontChange) {
        ApplySpacing();
    }
}

void TGuideNowNextBox::ApplySpacing() {
    // The line stands apart from both texts, by a share of the font so that it keeps its place
    // beside larger text; the box keeps clear of the media source above and the picture below.
    const int gap = std::max(3, fontMetrics().height() / 4);
    layout()->setSpacing(gap);
    layout()->setContentsMargins(2, gap, 2, gap);
}

void TGuideNowNextBox::Show(const TGuideNowNext& nowNext, std::int64_t time) {
    lblNow->setVisible(nowNext.Now.has_value());
    // The line shows only when the end lies after the start; otherwise the division below would be
    // by zero or by a negative length.
    barNowProgress->setVisible(nowNext.Now && nowNext.Now->Stop > nowNext.Now->Start);
    lblNext->setVisible(nowNext.Next.has_value());
    if (nowNext.Now) {
        const TGuideProgramme& now = *nowNext.Now;
        lblNow->setText(GuideTimeSpan(now) + QLatin1Char(' ') + QString::fromStdString(now.Title));
        if (now.Stop > now.Start) {
            // Multiplying before dividing keeps whole numbers exact: with Start 1000, Stop 4600
            // and time 1900 the value is 900×1000/3600 = 250. Before the start it clamps to 0, and
            // after the end to kMaximum.
            const auto done = std::clamp<std::int64_t>((time - now.Start) * TGuideProgressLine::kMaximum /
                                                           (now.Stop - now.Start),
                                                       0, TGuideProgressLine::kMaximum);
            barNowProgress->setValue(static_cast<int>(done));
        }
    }
    if (nowNext.Next) {
        // With Now left empty, the hint has only the "Next:" line, in the same translated wording
        // as the tooltip.
        lblNext->setText(GuideNowNextHint({std::nullopt, nowNext.Next}));
    }
    setVisible(nowNext.Now || nowNext.Next);
}

} // namespace vistrel
