#pragma once
// Hands the memory the program has freed back to the system once work has settled. malloc keeps
// freed memory for reuse, much of it in the arenas of the pool threads that did the work (the
// start-up lists, a scan), where an idle program would hold megabytes it no longer uses.

namespace platform {

// Asks for a release kSettleMs after the last request; requests in between are one release.
// Any thread; does nothing without an application object.
void returnFreedMemorySoon();
inline constexpr int kFreedMemorySettleMs = 3000;

// The release itself, now (a few milliseconds: it walks the free lists).
void returnFreedMemory();

} // namespace platform
