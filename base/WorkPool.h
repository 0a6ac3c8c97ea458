#pragma once
// The thread pool for long work: scans, cleans, removals, network checks. Never Qt's global pool:
// Qt's raster painting splits large fills onto the global pool and waits for them, so a long task
// there freezes the screen (on a one-processor machine, until the task ends). Any thread may use it.

class QThreadPool;

QThreadPool* longWorkPool();
