#include "ui/MpvPlayerFactory.h"

#include "ui/MpvPlayerWidget.h"
#include "ui/MpvSession.h"

#include <utility>

namespace vistrel {

TMpvPlayerFactory::TMpvPlayerFactory() = default;

TMpvPlayerFactory::~TMpvPlayerFactory() = default;

void TMpvPlayerFactory::TestPlayer() {
    // The same player the window will create.
    tested_ = std::make_unique<TMpvSession>();
}

TPlayerWidget* TMpvPlayerFactory::CreatePlayer(QWidget* parent) {
    if (tested_) {
        return new TMpvPlayerWidget(parent, std::move(tested_));
    }
    return new TMpvPlayerWidget(parent);
}

} // namespace vistrel
