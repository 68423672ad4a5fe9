#pragma once

namespace vistrel {

// Reads the system's font configuration and opens the application's font, as the first text of
// the main window would. Called while the player library opens on its own thread, so that the
// window does not wait for the fonts afterwards. Needs the application object.
void PrepareFonts();

} // namespace vistrel
