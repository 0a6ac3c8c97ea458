/*
 * Pins the CRC-64 functions to known values and checks that chained blocks and the fast routine
 * agree with the plain computation.
 */
#include "tools/duplicates/crc.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <vector>

TEST(Crc64, KnownValues)
{
    EXPECT_EQ(crc::crc64("123456789", 9), 0xCAA717168609F281ull);
    // Empty input gives all ones; a null pointer gives 0, whatever the length.
    EXPECT_EQ(crc::crc64("", 0), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(crc::crc64(nullptr, 5), 0u);
}

TEST(Crc64, BlocksChainLikeOneBuffer)
{
    const char* text = "123456789";
    // The first block must ignore the passed 0x1234; the second continues from v.
    uint64_t v = crc::crc64Buffer(text, 4, true, 0x1234);
    v = crc::crc64Buffer(text + 4, 5, false, v);
    EXPECT_EQ(v, 0xCAA717168609F281ull);
}

TEST(Crc64, FastEqualsBytewiseOnRandomBuffers)
{
    QRandomGenerator rng(20261217);
    std::vector<unsigned char> buffer(70000);
    for (auto& b : buffer)
        b = static_cast<unsigned char>(rng.bounded(256));
    for (int round = 0; round < 300; ++round) {
        const size_t offset = rng.bounded(64); // unaligned starts too
        // The first 40 rounds take the lengths 0 to 39, so very short inputs are covered too.
        const size_t length = round < 40 ? size_t(round) : rng.bounded(int(buffer.size() - offset));
        const uint64_t start = round % 2 ? crc::kStart : rng.generate64();
        ASSERT_EQ(crc::update(start, buffer.data() + offset, length),
                  crc::updateBytewise(start, buffer.data() + offset, length))
            << "offset " << offset << " length " << length;
    }
}
