/*
 * Keeps one pause flag for the whole process and lets walking threads sleep on it until it is
 * cleared or their own stop flag is set.
 */
#include "tools/largefiles/Progress.h"

#include <chrono>

Progress& Progress::shareInit()
{
    static Progress instance;
    return instance;
}

void Progress::isContinue()
{
    std::lock_guard lock(m_mutex);
    m_pause.store(!m_pause.load());
    m_resumed.notify_all();
}

void Progress::setIsScanPause(bool pause)
{
    std::lock_guard lock(m_mutex);
    m_pause.store(pause);
    m_resumed.notify_all();
}

void Progress::isPause(const std::atomic<bool>* stop)
{
    // Checked without the lock, so an unpaused walk pays little per entry.
    if (!isScanPause())
        return;
    std::unique_lock lock(m_mutex);
    while (m_pause.load() && !(stop && stop->load()))
        m_resumed.wait_for(lock, std::chrono::seconds(1));
}

void Progress::wake()
{
    std::lock_guard lock(m_mutex);
    m_resumed.notify_all();
}
