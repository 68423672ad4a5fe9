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

    // The session started by the test is the one the first player created plays in: starting
    // libmpv takes a while, and the window waits for it before it is first painted.
    void TestPlayer() override;
    TPlayerWidget* CreatePlayer(QWidget* parent) override;

private:
    std::unique_ptr<TMpvSession> testedSession_;
};

} // namespace vistrel
