#pragma once

#include "threads/Exception.h"

namespace vistrel {

// Errors of host threads and asynchronous calls; a handler can catch the whole family.
class EPCThread : public Exception {
public:
    using Exception::Exception;
};

// Work handed to a thread that is busy, failed or finished.
class EPCThreadBusy : public EPCThread {
public:
    using EPCThread::EPCThread;
};

// Raised inside a pool thread at its next alertable point when it is stopped.
class EPCThreadTerminated : public EPCThread {
public:
    using EPCThread::EPCThread;
};

// A second pending-call handler arrived before the first was run.
class EPCThreadUnhandledAPC : public EPCThread {
public:
    using EPCThread::EPCThread;
};

// Raised in a waiting caller when the work it handed over failed.
class EPCThreadCalleeError : public EPCThread {
public:
    using EPCThread::EPCThread;
};

// A wait on the main thread took the user interface's quit request.
class EPCApplicationTerminated : public EPCThread {
public:
    using EPCThread::EPCThread;
};

} // namespace vistrel
