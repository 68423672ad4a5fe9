#pragma once

#include "threads/Exception.h"

namespace vistrel {

// Errors of the item queues.
class EQueue : public Exception {
public:
    using Exception::Exception;
};

// Pop on an empty queue.
class EQueueEmpty : public EQueue {
public:
    using EQueue::EQueue;
};

// A queue asked for an item size of zero or less.
class EQueueBadDataSize : public EQueue {
public:
    using EQueue::EQueue;
};

} // namespace vistrel
