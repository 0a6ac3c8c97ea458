/*
 * Checks how log lines are put together from a printf-style format and a list of typed values, and
 * that a capture collects them from other threads too.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Log, FormatsPrintfConversionsAndObjects)
{
    EXPECT_EQ(Log::format("--delete file error ---::%@", {QStringLiteral("/tmp/文件")}),
              QStringLiteral("--delete file error ---::/tmp/文件"));
    // Six dashes from the format and the minus sign of the number make seven.
    EXPECT_EQ(Log::format("------%d", {-7LL}), "-------7");
    EXPECT_EQ(Log::format("Unable to obtain system version: %ld", {-5551LL}),
              "Unable to obtain system version: -5551");
    // The largest unsigned 64-bit number; it would come out as -1 if handled as signed.
    EXPECT_EQ(Log::format("%llu of %0.2f%% %s", {18446744073709551615ULL, 99.555, QStringLiteral("done")}),
              "18446744073709551615 of 99.56% done");
    EXPECT_EQ(Log::format("%5d|%-3u|%x", {42LL, 7ULL, 255ULL}), "   42|7  |ff");
    // A conversion without a value prints "(null)".
    EXPECT_EQ(Log::format("missing %@", {}), "missing (null)");
    EXPECT_EQ(Log::format("已经清理%@垃圾", {QStringLiteral("1.00 KB")}), QStringLiteral("已经清理1.00 KB垃圾"));
}

TEST(Log, CaptureSeesLinesFromEveryThread)
{
    Log::Capture capture;
    std::thread t([] { blog("from a worker %d", 1); });
    // Joined before the next line is logged, which fixes the order expected below.
    t.join();
    blog("%@", QStringLiteral("main"));
    EXPECT_EQ(capture.lines(), QStringList({"from a worker 1", "main"}));
}

} // namespace
