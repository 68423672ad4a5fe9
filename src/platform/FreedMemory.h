#pragma once

namespace vistrel::platform {

// Hands the memory that the program has freed, but that the allocator still keeps for later, back
// to the system. A stream's buffers are large and come from many player threads, each with a heap
// of its own; without this every channel switch would leave some of them resident. Takes about a
// millisecond.
void ReturnFreedMemory();

} // namespace vistrel::platform
