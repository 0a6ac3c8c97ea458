#pragma once
// The disk manager's delayed steps (the busy flags' clearing, the format-end dialog, the start of
// first aid) run on the UI thread after a delay. Tests replace the scheduler to fire them when
// they choose. Callable from any thread.

#include <functional>

namespace DiskTimer {

using Scheduler = std::function<void(int milliseconds, std::function<void()> work)>;

// Runs work on the application's main thread after the delay.
void after(int milliseconds, std::function<void()> work);
// Replaces the scheduler; an empty one restores the timers. Returns the previous one.
Scheduler setScheduler(Scheduler scheduler);

} // namespace DiskTimer
