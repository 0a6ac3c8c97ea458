// The readings kept for the live graphs: oldest first, the oldest dropped past the capacity,
// values held to 0..100.

#include "base/SampleHistory.h"

#include <gtest/gtest.h>

TEST(SampleHistory, KeepsTheLastReadingsOldestFirst)
{
    SampleHistory history(3);
    EXPECT_TRUE(history.values().isEmpty());
    history.append(10);
    history.append(20);
    EXPECT_EQ(history.values(), (QList<float>{10, 20}));
    history.append(30);
    history.append(40);
    history.append(-5);
    EXPECT_EQ(history.values(), (QList<float>{30, 40, 0}));
    history.append(250);
    EXPECT_EQ(history.values(), (QList<float>{40, 0, 100}));
    EXPECT_EQ(history.size(), 3);
    history.clear();
    EXPECT_TRUE(history.values().isEmpty());
    history.append(7);
    EXPECT_EQ(history.values(), QList<float>{7});
}
