#include "app/FirstFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

FirstFrameProbe::FirstFrameProbe(QWidget* window, const QElapsedTimer& sinceStart, bool quitAfter)
    : QObject(window), m_sinceStart(sinceStart), m_quitAfter(quitAfter)
{
    window->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // Queued: it runs once this paint and its flush to the screen are done.
        QTimer::singleShot(0, this, [this] {
            std::fprintf(stderr, "first frame: %lld ms\n", static_cast<long long>(m_sinceStart.elapsed()));
            std::fflush(stderr);
            if (m_quitAfter)
                QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}
