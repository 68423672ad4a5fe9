#include "ui/SearchBox.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vistrel {

TSearchBox::TSearchBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // The history is kept by the box itself, once per text, in the order of entry.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(false);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QComboBox::textActivated, this, &TSearchBox::Commit);
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Leaving the box commits its value when the user edited it or it differs from the value
        // committed last; merely passing through the box changes nothing.
        if (!lineEdit()->hasFocus() && (edited_ || currentText() != committed_)) {
            Commit(currentText());
        }
    });
}

void TSearchBox::Commit(const QString& text) {
    committed_ = text;
    edited_ = false;
    emit ValueCommitted(text);
}

QStringList TSearchBox::History() const {
    QStringList items;
    for (int index = 0; index < count(); ++index) {
        items.append(itemText(index));
    }
    return items;
}

void TSearchBox::AddToHistory(const QString& text) {
    for (int index = 0; index < count(); ++index) {
        if (itemText(index).compare(text, Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    // Adding an item must not replace what the user typed.
    const QString typed = lineEdit()->text();
    addItem(text);
    lineEdit()->setText(typed);
}

// The keyboard focus of an editable box is the box itself, which hands each key to its edit
// directly: keys are seen here, never on their way to the edit.
void TSearchBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter || !event->text().isEmpty()) {
        emit KeyPressed(lineEdit()->text());
    }
    if (enter) {
        AddToHistory(lineEdit()->text());
        // Enter has just searched this text: it counts as committed, so leaving the box for a
        // result does not search again and refill the bar under the mouse.
        committed_ = lineEdit()->text();
        edited_ = false;
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace vistrel
