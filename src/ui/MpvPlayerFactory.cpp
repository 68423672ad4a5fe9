#include "ui/MpvPlayerFactory.h"

#include "ui/MpvPlayerWidget.h"
#include "ui/MpvSession.h"

namespace vistrel {

TMpvPlayerFactory::TMpvPlayerFactory() = default;

TMpvPlayerFactory::~TMpvPlayerFactory() = default;

void TMpvPlayerFactory::TestPlayer() {
    testedSession_ = std::make_unique<TMpvSession>();
}

TPlayerWidget* TMpvPlayerFactory::CreatePlayer(QWidget* parent) {
    return new TMpvPlayerWidget(parent, std::move(testedSession_));
}

} // namespace vistrel
