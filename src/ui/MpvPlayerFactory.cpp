#include "ui/MpvPlayerFactory.h"

#include "ui/MpvLibrary.h"
#include "ui/MpvPlayerWidget.h"
#include "ui/MpvSession.h"

namespace vistrel {

void TMpvPlayerFactory::StartOpening() {
    MpvLoader().Start();
}

void TMpvPlayerFactory::TestPlayer() {
    // The same player the window will create, started and released at once.
    TMpvSession session;
}

TPlayerWidget* TMpvPlayerFactory::CreatePlayer(QWidget* parent) {
    return new TMpvPlayerWidget(parent);
}

} // namespace vistrel
