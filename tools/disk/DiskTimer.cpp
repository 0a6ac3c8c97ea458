/*
 * Runs delayed work through a replaceable scheduler or, when none is set, through a single-shot
 * timer armed by a queued call to the application object.
 */
#include "tools/disk/DiskTimer.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTimer>

#include <utility>

namespace DiskTimer {
namespace {

QMutex g_mutex;
Scheduler g_scheduler;

void onMainThread(int milliseconds, std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the work is dropped.
    if (!app)
        return;
    // The timer is armed on the main thread, whatever thread asks.
    QMetaObject::invokeMethod(
        app, [app, milliseconds, work = std::move(work)] { QTimer::singleShot(milliseconds, app, work); },
        Qt::QueuedConnection);
}

} // namespace

void after(int milliseconds, std::function<void()> work)
{
    Scheduler scheduler;
    {
        // Copied under the lock but called outside it, so a scheduler may itself call after() or
        // setScheduler.
        QMutexLocker lock(&g_mutex);
        scheduler = g_scheduler;
    }
    if (scheduler)
        scheduler(milliseconds, std::move(work));
    else
        onMainThread(milliseconds, std::move(work));
}

Scheduler setScheduler(Scheduler scheduler)
{
    QMutexLocker lock(&g_mutex);
    return std::exchange(g_scheduler, std::move(scheduler));
}

} // namespace DiskTimer
