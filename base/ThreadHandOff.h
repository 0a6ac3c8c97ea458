#pragma once
// Work handed from a worker thread to another thread's event loop (usually the UI thread).
// Qt's event queue orders the hand-over, but Qt's locks are futexes inside libQt6Core, which
// ThreadSanitizer cannot see unless Qt itself is instrumented; these also mark the hand-over for
// it, so a race it reports across one is a real race. In other builds they are the plain Qt calls.

#include <functional>

class QObject;

namespace handoff {

// Queues work to run on receiver's thread; dropped when receiver is gone before it runs.
void post(QObject* receiver, std::function<void()> work);

// Runs work on receiver's thread and waits until it has run (or was dropped with receiver); at once
// when called on that thread.
// Everything the caller wrote before is visible to work, and everything work wrote is visible to
// the caller afterwards.
void runAndWait(QObject* receiver, const std::function<void()>& work);

} // namespace handoff
