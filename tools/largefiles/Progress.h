#pragma once
// The pause flag shared by every scan of the application. Any thread may call every operation;
// isPause() blocks its caller while the flag is set.

#include <atomic>
#include <condition_variable>
#include <mutex>

class Progress {
public:
    static Progress& shareInit();

    // Toggles the flag.
    void isContinue();
    bool getProgress() const { return isScanPause(); }
    // Blocks while the flag is set; wakes at once when it is cleared, and looks again every second.
    void isPause() { isPause(nullptr); }
    // The same, also ending when *stop becomes set (see wake()).
    void isPause(const std::atomic<bool>* stop);
    // Makes blocked callers look at their stop flag now.
    void wake();

    bool isScanPause() const { return m_pause.load(std::memory_order_relaxed); }
    void setIsScanPause(bool pause);

private:
    Progress() = default;
    std::atomic<bool> m_pause{false};
    std::mutex m_mutex;
    std::condition_variable m_resumed;
};
