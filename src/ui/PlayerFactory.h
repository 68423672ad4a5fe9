#pragma once

class QWidget;

namespace vistrel {

class TPlayerWidget;

// Makes the player component. The program refuses to run when the component cannot be created;
// tests replace the factory with one that fails, or with one whose player fails every address.
class IPlayerFactory {
public:
    virtual ~IPlayerFactory() = default;

    // Starts opening what the player needs in the background, when it has anything to open; the
    // test and the player wait for it. Nothing to do by default.
    virtual void StartOpening() {}
    // Creates and releases one instance of the player component; throws when that fails.
    virtual void TestPlayer() = 0;
    // Creates the player that the window shows, owned by parent; throws when that fails.
    virtual TPlayerWidget* CreatePlayer(QWidget* parent) = 0;
};

} // namespace vistrel
