#pragma once

namespace platform {

// Gives the memory the allocator holds free back to the system (every thread's heap, not only
// the top of the main one). Start-up leaves much of it: the tools' first readings are parsed on
// worker threads, each with a heap of its own, and then let go.
void releaseFreeHeap();

} // namespace platform
