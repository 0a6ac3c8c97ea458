#pragma once
// A thread that is detached from birth, for work that outlives the code that starts it.
//
// Not std::thread(...).detach(): detaching after the start races with a thread that ends at once.
// Once pthread_detach has marked the thread detached it reads the thread's record again; by then
// the thread may have ended and its stack (which holds the record) been unmapped by another
// thread's clean-up, and the read faults. A scan of a missing folder crashed there under load.

#include <functional>

// Runs work on a new detached thread; throws std::system_error when no thread can be made.
void startDetachedThread(std::function<void()> work);
