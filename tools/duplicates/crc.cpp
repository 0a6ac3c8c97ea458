#include "tools/duplicates/crc.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kPolyReflected = 0x95AC9329AC4BC9B5ull;
constexpr int kSlices = 16;

using Tables = std::array<std::array<uint64_t, 256>, kSlices>;

constexpr Tables makeTables()
{
    Tables t{};
    for (uint64_t n = 0; n < 256; ++n) {
        uint64_t v = n;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1) ? (v >> 1) ^ kPolyReflected : v >> 1;
        t[0][n] = v;
    }
    // t[k][n]: the value of byte n followed by k zero bytes, so sixteen bytes fold at once.
    for (int k = 1; k < kSlices; ++k)
        for (int n = 0; n < 256; ++n)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

constexpr Tables kTables = makeTables();

inline uint64_t load64le(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

} // namespace

uint64_t crc::updateBytewise(uint64_t value, const unsigned char* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        value = (value >> 8) ^ kTables[0][(value ^ data[i]) & 0xFF];
    return value;
}

uint64_t crc::update(uint64_t value, const unsigned char* data, size_t length)
{
    const auto& t = kTables;
    while (length >= 16) {
        const uint64_t a = load64le(data) ^ value;
        const uint64_t b = load64le(data + 8);
        value = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][(a >> 24) & 0xFF]
              ^ t[11][(a >> 32) & 0xFF] ^ t[10][(a >> 40) & 0xFF] ^ t[9][(a >> 48) & 0xFF] ^ t[8][a >> 56]
              ^ t[7][b & 0xFF] ^ t[6][(b >> 8) & 0xFF] ^ t[5][(b >> 16) & 0xFF] ^ t[4][(b >> 24) & 0xFF]
              ^ t[3][(b >> 32) & 0xFF] ^ t[2][(b >> 40) & 0xFF] ^ t[1][(b >> 48) & 0xFF] ^ t[0][b >> 56];
        data += 16;
        length -= 16;
    }
    return updateBytewise(value, data, length);
}

uint64_t crc::crc64(const void* buffer, uint32_t bufferSize)
{
    if (!buffer)
        return 0;
    return update(kStart, static_cast<const unsigned char*>(buffer), bufferSize);
}

uint64_t crc::crc64Buffer(const void* buffer, uint32_t buffSize, bool isHead, uint64_t value)
{
    if (!buffer)
        return 0;
    return update(isHead ? kStart : value, static_cast<const unsigned char*>(buffer), buffSize);
}
