#include "ui/LayoutDirection.h"

#include <QGuiApplication>
#include <QLineEdit>

namespace vistrel {

void UseRightToLeftLayout(bool rightToLeft) {
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    if (QGuiApplication::layoutDirection() != direction) {
        QGuiApplication::setLayoutDirection(direction);
    }
}

void KeepLeftToRight(QLineEdit& edit) {
    // Set on the box itself, the direction is no longer inherited from the window.
    edit.setLayoutDirection(Qt::LeftToRight);
    edit.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace vistrel
