#pragma once

#include "ui/PlayerFactory.h"

#include <memory>

namespace vistrel {

class TMpvSession;

// The player component is libmpv.
class TMpvPlayerFactory : public IPlayerFactory {
public:
    TMpvPlayerFactory();
    ~TMpvPlayerFactory() override;
    TMpvPlayerFactory(const TMpvPlayerFactory&) = delete;
    TMpvPlayerFactory& operator=(const TMpvPlayerFactory&) = delete;

    // Starts a player and keeps it: the first player made afterwards takes it over instead of
    // starting a second one.
    void TestPlayer() override;
    TPlayerWidget* CreatePlayer(QWidget* parent) override;

private:
    std::unique_ptr<TMpvSession> tested_;
};

} // namespace vistrel
