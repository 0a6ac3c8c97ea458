#include "base/DetachedThread.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Threads that end at once, many at a time (the case that raced): each runs its work once, and
// the work with what it holds is freed when it is done.
TEST(DetachedThread, ShortThreadsEachRunTheirWorkOnceAndFreeIt)
{
    constexpr int kThreads = 2000;
    std::atomic<int> runs{0};
    const auto held = std::make_shared<int>(0);
    for (int i = 0; i < kThreads; ++i)
        startDetachedThread([&runs, held] { runs.fetch_add(1); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs.load() == kThreads && held.use_count() == 1; }, 60000))
        << runs.load() << " runs, " << held.use_count() - 1 << " works not freed";
    EXPECT_EQ(runs.load(), kThreads);
}

} // namespace
