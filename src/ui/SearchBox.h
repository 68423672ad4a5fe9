#pragma once

#include <QComboBox>

namespace vistrel {

// The search box of the main window: an editable box whose drop-down list is the search history
// of the running program. A character key first reports the text as it was before the key takes
// effect; Escape does nothing; Enter then adds the text to the history unless it is there already
// in any letter case. Choosing a history item, or leaving the box after editing it, commits the value.
class TSearchBox : public QComboBox {
    Q_OBJECT

public:
    explicit TSearchBox(QWidget* parent = nullptr);

    QStringList History() const;

signals:
    // A character key was pressed; text is the box's text before the key takes effect.
    void KeyPressed(const QString& textBeforeKey);
    // The box's value was committed (an item chosen, or the box left after editing).
    void ValueCommitted(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddToHistory(const QString& text);
    void Commit(const QString& text);

    QString committed_;
    bool edited_ = false;
};

} // namespace vistrel
