#pragma once

namespace vistrel {

// Shows the translation runtime's problems (a catalogue without UTF-8) in a warning message box
// without owner window, on the main thread whichever thread met the problem.
void InstallLocalizationProblemBox();

} // namespace vistrel
