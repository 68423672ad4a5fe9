#pragma once

#include <QWidget>

namespace vistrel {

// How far the programme on now has run: a line a few pixels high, no text, drawn in the palette's
// own colours so that it reads on light, dark and skinned windows alike. Not a QProgressBar: the
// styles and the skin draw those as framed bars at least a text line high.
class TGuideProgressLine : public QWidget {
    Q_OBJECT

public:
    // Values run from 0 to kMaximum.
    static constexpr int kMaximum = 1000;

    explicit TGuideProgressLine(QWidget* parent = nullptr);

    int value() const { return value_; }
    void setValue(int value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Thickness() const;

    int value_ = 0;
};

} // namespace vistrel
