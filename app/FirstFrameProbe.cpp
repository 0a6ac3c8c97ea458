#include "app/FirstFrameProbe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstFrameProbe::FirstFrameProbe(QWidget* window, std::function<void()> onFirstFrame)
    : QObject(window), m_onFirstFrame(std::move(onFirstFrame))
{
    window->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        watched->removeEventFilter(this);
        // Queued: it runs once this paint and its flush to the screen are done.
        QTimer::singleShot(0, this, [this] { m_onFirstFrame(); });
    }
    return QObject::eventFilter(watched, event);
}
