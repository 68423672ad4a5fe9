#include "ui/ContentSize.h"

#include <QLabel>
#include <QLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace vistrel {

namespace {

constexpr char kDesignedSizeProperty[] = "vistrelDesignedSize";

// A set minimum size replaces what the layout would find from the content, so the minimum has to
// hold both.
void ApplyDesignedSize(QWidget& control) {
    const QSize designed = control.property(kDesignedSizeProperty).toSize();
    const QSize content = control.minimumSizeHint();
    control.setMinimumSize(designed.width() > 0 ? std::max(designed.width(), content.width()) : 0,
                           designed.height() > 0 ? std::max(designed.height(), content.height()) : 0);
}

} // namespace

void SetDesignedSize(QWidget& control, QSize designed) {
    control.setProperty(kDesignedSizeProperty, designed);
    ApplyDesignedSize(control);
}

void RefreshLayouts(QWidget& window) {
    window.ensurePolished();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->property(kDesignedSizeProperty).isValid()) {
            ApplyDesignedSize(*control);
        }
        // A text in a script the font lacks is measured in a fallback font, which can be lower
        // than the label's own font: a label keeps its own font's line height at least.
        if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && !label->wordWrap()) {
            label->setMinimumHeight(std::max(label->minimumHeight(), label->fontMetrics().height()));
        }
    }
    // A layout keeps what it measured until told otherwise, and nested layouts are not told.
    for (QLayout* layout : window.findChildren<QLayout*>()) {
        layout->invalidate();
    }
    if (QLayout* layout = window.layout()) {
        layout->activate();
    }
}

void FixDialogSize(QWidget& dialog, QSize designed) {
    RefreshLayouts(dialog);
    // The least width: a wrapped text's preferred width would make the dialog needlessly wide.
    const int width = std::max(designed.width(), dialog.minimumSizeHint().width());
    int height = std::max(designed.height(), dialog.minimumSizeHint().height());
    if (dialog.layout()->hasHeightForWidth()) {
        height = std::max(height, dialog.heightForWidth(width));
    }
    dialog.setFixedSize(width, height);
}

} // namespace vistrel
