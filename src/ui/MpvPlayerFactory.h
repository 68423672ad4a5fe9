#pragma once

#include "ui/PlayerFactory.h"

namespace vistrel {

// The player component is libmpv.
class TMpvPlayerFactory : public IPlayerFactory {
public:
    void TestPlayer() override;
    TPlayerWidget* CreatePlayer(QWidget* parent) override;
};

} // namespace vistrel
