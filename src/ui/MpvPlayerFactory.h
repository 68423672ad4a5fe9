#pragma once

#include "ui/PlayerFactory.h"

namespace vistrel {

// The player component is libmpv.
class TMpvPlayerFactory : public IPlayerFactory {
public:
    // Opens libmpv and its dependencies on a thread of their own.
    void StartOpening() override;
    void TestPlayer() override;
    TPlayerWidget* CreatePlayer(QWidget* parent) override;
};

} // namespace vistrel
