#pragma once
// Work a screen starts by itself when it is made (a first scan, a list to read, switch states)
// that the window's first picture does not need. While the shell starts, that work waits until
// the main window has been painted once, so its threads and child processes do not compete with
// the first frame; at any other time (a screen made later, or on its own in a test) it runs at once.

#include <QObject>

#include <functional>

namespace AfterFirstFrame {

// The shell, before it makes the tools: from now on such work waits...
void hold();
// ...until the first frame is on screen: what waited runs now, in the order it was given.
void release();
// Runs work now, or on release when held; dropped when context is gone by then.
void run(QObject* context, std::function<void()> work);

} // namespace AfterFirstFrame
