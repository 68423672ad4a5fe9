#pragma once

class QMainWindow;

namespace vistrel {

class TSingleInstance;

// What the running program does when it is started again: the window comes to the front, where the
// user who started the program expects to find it. The later start's command line arrives with
// TSingleInstance::ArgumentsReceived.
void ConnectLaterStarts(TSingleInstance& instance, QMainWindow& window);

} // namespace vistrel
