#include "ui/GuideNowNextBox.h"

#include "ui/GuideTexts.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vistrel {

TGuideNowNextBox::TGuideNowNextBox(QWidget* parent) : QWidget(parent) {
    setObjectName("GuideNowNext");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    lblNow = new QLabel(this);
    lblNow->setObjectName("lblGuideNow");
    barNowProgress = new QProgressBar(this);
    barNowProgress->setObjectName("barGuideNowProgress");
    barNowProgress->setTextVisible(false);
    barNowProgress->setRange(0, 1000);
    barNowProgress->setFixedHeight(3);
    lblNext = new QLabel(this);
    lblNext->setObjectName("lblGuideNext");
    for (QLabel* label : {lblNow, lblNext}) {
        label->setTextFormat(Qt::PlainText);
        // A long title must not widen the window.
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    layout->addWidget(lblNow);
    layout->addWidget(barNowProgress);
    layout->addWidget(lblNext);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

void TGuideNowNextBox::Show(const TGuideNowNext& nowNext, std::int64_t time) {
    lblNow->setVisible(nowNext.Now.has_value());
    barNowProgress->setVisible(nowNext.Now && nowNext.Now->Stop > nowNext.Now->Start);
    lblNext->setVisible(nowNext.Next.has_value());
    if (nowNext.Now) {
        const TGuideProgramme& now = *nowNext.Now;
        lblNow->setText(GuideTimeSpan(now) + QLatin1Char(' ') + QString::fromStdString(now.Title));
        if (now.Stop > now.Start) {
            const auto done =
                std::clamp<std::int64_t>((time - now.Start) * 1000 / (now.Stop - now.Start), 0, 1000);
            barNowProgress->setValue(static_cast<int>(done));
        }
    }
    if (nowNext.Next) {
        lblNext->setText(GuideNowNextHint({std::nullopt, nowNext.Next}));
    }
    setVisible(nowNext.Now || nowNext.Next);
}

} // namespace vistrel
