#include "base/ThreadHandOff.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A worker's calls arrive on the receiver's thread, in the order they were posted.
TEST(HandOff, PostedWorkRunsOnTheReceiversThreadInOrder)
{
    QObject receiver;
    QList<int> seen;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            handoff::post(&receiver, [&, i] {
                EXPECT_EQ(QThread::currentThread(), receiver.thread());
                seen.append(i);
            });
        posted = true;
    });
    while (!posted || seen.size() < 50)
        QCoreApplication::processEvents();
    worker.join();
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected.append(i);
    EXPECT_EQ(seen, expected);
}

// The worker waits for the call and sees what it wrote; on the receiver's own thread it runs at once.
TEST(HandOff, RunAndWaitReturnsAfterTheWorkRan)
{
    QObject receiver;
    int value = 0;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        handoff::runAndWait(&receiver, [&] {
            EXPECT_EQ(QThread::currentThread(), receiver.thread());
            value = 42;
        });
        EXPECT_EQ(value, 42);
        returned = true;
    });
    while (!returned)
        QCoreApplication::processEvents();
    worker.join();

    handoff::runAndWait(&receiver, [&] { value = 7; });
    EXPECT_EQ(value, 7);
}

} // namespace
