/*
 * Fixes the exact text that byte counts are turned into, the parsing of such text back into bytes,
 * and the rules of a three-state select-all box. Units are decimal, 1 KB being 1000 bytes, and the
 * unit is chosen from the byte count before rounding, which is why 999'999 reads 1000.00 KB and
 * not 1.00 MB. The cases are tables of input and expected result, with the input added to a
 * failure message.
 */
#include "common/CommUti.h"
#include "base/TriStateSelection.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    quint64 bytes;
    const char* text;
};

TEST(SizeText, ConvertVolSpaceUsesKilobytesFromZero)
{
    // There is no byte unit here: 1 byte is 0.001 KB and shows as 0.00 KB, and 999 bytes round up
    // to 1.00 KB. GB is the last unit, so 1.5 million million bytes stay 1500.00 GB.
    const SizeCase cases[] = {
        {0, "0.00 KB"},           {1, "0.00 KB"},          {500, "0.50 KB"},
        {999, "1.00 KB"},         {1000, "1.00 KB"},       {999'999, "1000.00 KB"},
        {1'000'000, "1.00 MB"},   {999'999'999, "1000.00 MB"}, {1'000'000'000, "1.00 GB"},
        {1'500'000'000'000, "1500.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommUti::convertVolSpace(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(SizeText, ConvertSize2StringShowsBytesBelowOneKilobyte)
{
    const SizeCase cases[] = {
        {0, "0 byte"}, {999, "999 byte"}, {1000, "1.00 KB"}, {2'500'000, "2.50 MB"}, {7'000'000'000'000, "7000.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertSize2String(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(SizeText, LonglongDiskSizeGoesUpToTerabytes)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 byte"},
        {999, "999 byte"},
        {1000, "1.00 KB"},
        {999'999'999'999, "1000.00 GB"},
        {1'000'000'000'000, "1.00 TB"},
        {1'500'000'000'000, "1.50 TB"},
    };
    // Both functions must give the same text for every row.
    for (const auto& c : cases) {
        EXPECT_EQ(CommUti::longlongDiskSize(c.bytes), QLatin1String(c.text)) << c.bytes;
        EXPECT_EQ(CommUti::longlongConvertVolSpace(c.bytes), QLatin1String(c.text)) << c.bytes;
    }
}

// A float near 1 has steps of about 0.00000012. An excess of 2 bytes in a GB is far below that and
// is lost, which is enough to tip the second decimal.
TEST(SizeText, SinglePrecisionShowsInTheLastDigit)
{
    // Double precision would print 1.06 MB: the float quotient 1.0650001 rounds up.
    EXPECT_EQ(CommUti::convertVolSpace(1'065'000), QLatin1String("1.07 MB"));
    EXPECT_EQ(convertSize2String(1'065'000), QLatin1String("1.07 MB"));
    // Double would print 1.01 GB: the quotient rounded to a float first is 1.00499999.
    EXPECT_EQ(CommUti::longlongDiskSize(1'005'000'002), QLatin1String("1.00 GB"));
}

TEST(SizeText, VolSpaceFromStringParsesInSinglePrecision)
{
    // The row 1.23 GB shows where the precision goes: the nearest float to 1.23 is about
    // 1.230000019, and times 1'000'000'000 that gives 1'230'000'019. Unknown units, text that is
    // no number, negative values and results past 64 bits all give 0, while leading spaces are
    // accepted.
    const struct {
        const char* text;
        quint64 bytes;
    } cases[] = {
        {"0.50 KB", 500},
        {"12.5 MB", 12'500'000},
        {"0.00 KB", 0},
        {"", 0},
        {"5.00 PB", 0},
        {"1.23 GB", 1'230'000'019},
        {"1000.00 KB", 1'000'000},
        {"1.50 TB", 1'500'000'000'000},
        {"  2.00 MB", 2'000'000},
        {"abc KB", 0},
        {"KB", 0},
        {"12 byte", 0},
        {"-1.00 MB", 0},
        {"nan KB", 0},
        {"inf GB", 0},
        {"33333333333333333333333333.0 MB", 0}, // past 2^64 bytes
        {"18000000 TB", 18'000'000'000'000'000'000ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommUti::volSpaceFromString(QString::fromUtf8(c.text)), c.bytes) << c.text;
    EXPECT_EQ(CommUti::volSpaceFromString(QString()), 0u);
}

TEST(SizeText, ParsingWhatWasFormattedComesBackWithinTheShownPrecision)
{
    for (quint64 n : {1'234ULL, 98'765ULL, 4'321'000ULL, 777'777'777ULL, 12'345'678'901ULL}) {
        const quint64 back = CommUti::volSpaceFromString(CommUti::convertVolSpace(n));
        // Picks the unit by the same limits as the formatter. Two decimals lose at most 0.005 of a
        // unit, and the remaining 0.001 leaves room for the float. For example, 1'234 becomes 1.23
        // KB and returns as about 1'230, within the allowed 6.
        const double unit = n <= 999'999 ? 1e3 : n <= 999'999'999 ? 1e6 : 1e9;
        EXPECT_NEAR(double(back), double(n), unit * 0.006) << n;
    }
}

TEST(TriStateSelection, FollowsTheCountOfSelectedItems)
{
    using TriStateSelection::State;
    // With 0 of 0 the selected count equals the total, yet the state must be None and not All, so
    // that an empty list doesn't look fully checked.
    const struct {
        qsizetype selected, total;
        State state;
        const char* image;
        bool enabled;
    } cases[] = {
        {0, 0, State::None, "checkbox-unsel", false},  {0, 3, State::None, "checkbox-unsel", false},
        {1, 3, State::Some, "checkbox-halfchecked", true}, {3, 3, State::All, "checkbox-checked", true},
    };
    for (const auto& c : cases) {
        const State s = TriStateSelection::stateFor(c.selected, c.total);
        EXPECT_EQ(s, c.state) << c.selected << "/" << c.total;
        EXPECT_EQ(TriStateSelection::imageName(s), QLatin1String(c.image));
        EXPECT_EQ(TriStateSelection::actionEnabled(s), c.enabled);
    }
}

TEST(TriStateSelection, ClickSelectsAllUnlessAllAreSelected)
{
    EXPECT_EQ(TriStateSelection::clickSelectsAll(1, 3), true);  // some -> all
    EXPECT_EQ(TriStateSelection::clickSelectsAll(0, 3), true);  // none -> all
    EXPECT_EQ(TriStateSelection::clickSelectsAll(3, 3), false); // all -> none, action disabled
    // With no items there is nothing to select or clear, so the answer is no value, which is
    // different from false.
    EXPECT_FALSE(TriStateSelection::clickSelectsAll(0, 0).has_value());
}

} // namespace
