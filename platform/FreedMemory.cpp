/*
 * Requests from any thread are queued to the application's thread, where one restarted timer waits
 * out a quiet spell before glibc is asked to trim. Without glibc the release does nothing.
 */
#include "platform/FreedMemory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void returnFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void returnFreedMemorySoon()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [app] {
            // One timer per application object, on its thread; a restart folds requests together.
            static QPointer<QTimer> timer;
            // The timer dies with its parent application and nulls the QPointer, so a later
            // application object gets a fresh one.
            if (!timer || timer->parent() != app) {
                timer = new QTimer(app);
                timer->setSingleShot(true);
                timer->setInterval(kFreedMemorySettleMs);
                QObject::connect(timer, &QTimer::timeout, app, &returnFreedMemory);
            }
            timer->start();
        },
        Qt::QueuedConnection);
}

} // namespace platform
