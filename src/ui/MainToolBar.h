#pragma once

#include <QToolBar>

#include <vector>

class QToolButton;

namespace vistrel {

// The main window's tool bar. Its buttons show their captions beside their images where the bar has
// room for them; when it is too narrow for every caption, the widest captions give way first (the
// button keeps its caption as tool tip), so that the items after the buttons, such as the language
// box, stay on the bar. Only when even that is not enough do items move behind the extension button.
class TMainToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit TMainToolBar(const QString& title, QWidget* parent = nullptr);

    // The width that shows every item, every button with its caption.
    int CaptionedWidth() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TButtonWidths {
        QToolButton* Button;
        int Current;
        int Captioned;
        int ImageOnly;
    };

    std::vector<TButtonWidths> MeasureButtons() const;
    void FitCaptions();

    // Measures buttons in a look they do not have at the moment, without touching them.
    QToolButton* probe_;
    bool fitting_ = false;
};

} // namespace vistrel
