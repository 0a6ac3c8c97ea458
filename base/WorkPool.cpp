#include "base/WorkPool.h"

#include <QThread>
#include <QThreadPool>

QThreadPool* longWorkPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives for the process: work may still be queued at exit
        p->setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
        return p;
    }();
    return pool;
}
