#pragma once


namespace vistrel {

class TMainForm;
class TSingleInstance;

// What the running program does when it is started again: the window comes to the front, where the
// user who started the program expects to find it, and opens the playlists the later start was
// given (it hands them over with absolute paths).
void ConnectLaterStarts(TSingleInstance& instance, TMainForm& window);

} // namespace vistrel
