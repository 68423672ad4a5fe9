#pragma once

#include "guide/GuideTypes.h"

#include <QWidget>

class QLabel;

namespace vistrel {

class TGuideProgressLine;

// Under the media source in the player box: the programme on now with its times and a thin line
// of how far it has run, and the next one. Hidden while the guide knows nothing of the channel.
class TGuideNowNextBox : public QWidget {
    Q_OBJECT

public:
    explicit TGuideNowNextBox(QWidget* parent = nullptr);

    void Show(const TGuideNowNext& nowNext, std::int64_t time);

    QLabel* lblNow;
    TGuideProgressLine* barNowProgress;
    QLabel* lblNext;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplySpacing();
};

} // namespace vistrel
