/*
 * Keeps every button's caption on the bar while it fits and, when the bar is too narrow, switches
 * some buttons to image only. A hidden probe button measures how wide each visible button would be
 * with its caption and without it, leaving the real buttons untouched. FitCaptions estimates the
 * width the bar would need with every caption shown, then takes captions away in order of the
 * width each one saves until the estimate fits. It runs again after every resize and every layout
 * request, and the fitting_ flag stops the calls it sets off itself.
 */
#include "ui/MainToolBar.h"

#include "ui/WindowTranslator.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QToolButton>

#include <algorithm>
#include <numeric>

namespace vistrel {

// The probe is a child of the bar, so it is deleted with it. It is never added as an action, so
// actions() never includes it and it is never laid out as one of the bar's items.
TMainToolBar::TMainToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    probe_ = new QToolButton(this);
    probe_->setObjectName("barMeasure");
    probe_->hide();
    // It only ever holds copies of the buttons' own, already translated, texts.
    ExcludeFromTranslation(probe_);
}

std::vector<TMainToolBar::TButtonWidths> TMainToolBar::MeasureButtons() const {
    // A probe that was never shown would otherwise give size hints from before the style and its
    // object-name rules were applied.
    probe_->ensurePolished();
    // Sets every property the size hint depends on in each call, so nothing carries over from the
    // button measured before.
    auto widthIn = [this](const QToolButton* button, Qt::ToolButtonStyle style) {
        probe_->setFont(button->font());
        probe_->setIconSize(button->iconSize());
        probe_->setIcon(button->icon());
        probe_->setText(button->text());
        probe_->setToolButtonStyle(style);
        return probe_->sizeHint().width();
    };
    std::vector<TButtonWidths> widths;
    for (QAction* action : actions()) {
        if (!action->isVisible() || action->isSeparator()) {
            continue;
        }
        // Actions added as other widgets, such as a combo box, give no QToolButton and are
        // skipped; their width stays inside the bar's own size hint.
        auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
        if (button == nullptr) {
            continue;
        }
        widths.push_back({button, button->sizeHint().width(), widthIn(button, Qt::ToolButtonTextBesideIcon),
                          widthIn(button, Qt::ToolButtonIconOnly)});
    }
    return widths;
}

int TMainToolBar::CaptionedWidth() const {
    const std::vector<TButtonWidths> widths = MeasureButtons();
    // Starts from the bar's present hint and swaps each button's current width for its captioned
    // one. Example: hint 400 with a button now image-only (Current 30, Captioned 110) gives 480.
    return std::accumulate(
        widths.begin(), widths.end(), sizeHint().width(),
        [](int sum, const TButtonWidths& button) { return sum + button.Captioned - button.Current; });
}

void TMainToolBar::FitCaptions() {
    // Changing a button's look asks for a new layout, which comes back here; the guard and
    // changing only what differs end that round.
    if (fitting_) {
        return;
    }
    fitting_ = true;
    std::vector<TButtonWidths> widths = MeasureButtons();
    int needed = std::accumulate(
        widths.begin(), widths.end(), sizeHint().width(),
        [](int sum, const TButtonWidths& button) { return sum + button.Captioned - button.Current; });
    // Indices ordered by the width given up when the caption goes, largest first; the stable sort
    // keeps bar order for equal gains.
    std::vector<size_t> byGain(widths.size());
    std::iota(byGain.begin(), byGain.end(), size_t{0});
    std::stable_sort(byGain.begin(), byGain.end(), [&widths](size_t left, size_t right) {
        return widths[left].Captioned - widths[left].ImageOnly >
               widths[right].Captioned - widths[right].ImageOnly;
    });
    // Every button starts out captioned, so a wider bar gives back captions that were taken away
    // earlier.
    std::vector<Qt::ToolButtonStyle> styles(widths.size(), Qt::ToolButtonTextBesideIcon);
    for (size_t index : byGain) {
        // Example: needed 400, width 320, gains 90 then 50. After the first button, needed is 310
        // and the loop stops, so the second keeps its caption. If every caption is gone and the
        // estimate is still too wide, the loop ends and the bar's overflow takes over.
        if (needed <= width()) {
            break;
        }
        styles[index] = Qt::ToolButtonIconOnly;
        needed -= widths[index].Captioned - widths[index].ImageOnly;
    }
    for (size_t index = 0; index < widths.size(); ++index) {
        widths[index].Button->setToolButtonStyle(styles[index]);
    }
    fitting_ = false;
}

bool TMainToolBar::event(QEvent* event) {
    const bool handled = QToolBar::event(event);
    // The bar's layout keeps its items where they are until told that the direction turned.
    if (event->type() == QEvent::LayoutDirectionChange && layout() != nullptr) {
        layout()->invalidate();
        layout()->activate();
    }
    // A caption or font changed: the buttons' widths are new.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        FitCaptions();
    }
    return handled;
}

void TMainToolBar::resizeEvent(QResizeEvent* event) {
    QToolBar::resizeEvent(event);
    FitCaptions();
}

} // namespace vistrel
