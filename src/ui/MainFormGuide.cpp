/*
 * Builds the guide part from the File and View menus found by object name, the player box's
 * vertical layout, the channel bar and the status bar users.
 */
#include "ui/GuideWindowPart.h"
#include "ui/MainForm.h"

#include <QGroupBox>
#include <QMenu>
#include <QVBoxLayout>

namespace vistrel {

void TMainForm::CreateGuide() {
    auto* fileMenu = findChild<QMenu*>("dxBarSubItem1");
    auto* viewMenu = findChild<QMenu*>("dxBarSubItem2");
    Guide = new TGuideWindowPart(*this, *fileMenu, *viewMenu, *static_cast<QVBoxLayout*>(gbPlayer->layout()),
                                 *ChannelsBar, *statusUsers_);
}

} // namespace vistrel
