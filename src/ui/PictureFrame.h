#pragma once

#include <QColor>
#include <QWidget>

namespace vistrel {

// The frame around the player's picture and its control strip. While the picture has the keyboard
// focus it draws a ring in its margin, so the user sees where the player's keys go.
class TPictureFrame : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)

public:
    // The width of the ring, kept free around what the frame holds.
    static constexpr int kRingWidth = 2;

    explicit TPictureFrame(QWidget* parent = nullptr);

    bool IsFocusShown() const { return focusShown_; }
    void SetFocusShown(bool shown);

    // The palette's highlight colour unless the skin gives one.
    QColor focusColor() const;
    void setFocusColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool focusShown_ = false;
    QColor focusColor_;
};

} // namespace vistrel
