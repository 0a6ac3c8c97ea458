/*
 * Computes a reflected CRC-64 by three routes that give the same value: byte by byte, sixteen
 * bytes at a time through tables, and by carry-less multiplication on x86-64. The update function
 * chooses by length and processor, and the wider routes pass their tail to the narrower ones. No
 * final step alters the running value, so one call's result can be fed to the next to digest data
 * in pieces.
 */
#include "tools/duplicates/crc.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define BRINDLE_CRC_CLMUL 1
#endif

namespace {

// The bit reversal of kPolyNormal in xPowerModP; the two must change together or the routes
// disagree.
constexpr uint64_t kPolyReflected = 0x95AC9329AC4BC9B5ull;
constexpr int kSlices = 16;

using Tables = std::array<std::array<uint64_t, 256>, kSlices>;

constexpr Tables makeTables()
{
    Tables t{};
    for (uint64_t n = 0; n < 256; ++n) {
        uint64_t v = n;
        // Shifts out one bit at a time, lowest first. For n = 0x80 seven plain shifts leave 1 and
        // the eighth gives kPolyReflected itself.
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
    // memcpy allows any alignment; the first byte must land in the lowest bits, hence the swap on
    // big-endian machines.
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

uint64_t slicedUpdate(uint64_t value, const unsigned char* data, size_t length);

#if BRINDLE_CRC_CLMUL
// Carry-less multiplication folding. A 16-byte lane holds the stream's bits with the first bit as
// the highest power; multiplying its two halves by x^(N+63) and x^(N-1) modulo the polynomial
// (the -1: a product of two reflected halves comes out one power low) moves it N bits on.
struct FoldConstants {
    __m128i k128, k256, k384, k512;
};

// Starts from 1 and multiplies by x once per step, reducing whenever x^64 appears, then reverses
// the bits to match the reflected data. For power 64 the result is kPolyReflected.
uint64_t xPowerModP(unsigned power)
{
    constexpr uint64_t kPolyNormal = 0xAD93D23594C935A9ull;
    uint64_t r = 1;
    for (unsigned i = 0; i < power; ++i)
        r = (r & (uint64_t(1) << 63)) ? (r << 1) ^ kPolyNormal : r << 1;
    uint64_t reflected = 0;
    for (int i = 0; i < 64; ++i)
        if (r & (uint64_t(1) << i))
            reflected |= uint64_t(1) << (63 - i);
    return reflected;
}

__m128i foldPair(unsigned bits)
{
    // Low half multiplies the lane's first (higher) 64 bits, high half the last 64.
    return _mm_set_epi64x(static_cast<long long>(xPowerModP(bits - 1)),
                          static_cast<long long>(xPowerModP(bits + 63)));
}

const FoldConstants& foldConstants()
{
    static const FoldConstants k{foldPair(128), foldPair(256), foldPair(384), foldPair(512)};
    return k;
}

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i lane, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11));
}

// Needs n >= 64, since the first four lanes are loaded unconditionally, and a processor that
// haveClmul accepts. With n = 300, 64 bytes are loaded, three rounds take 192, two single folds
// take 32, and 12 are left for the tables.
__attribute__((target("pclmul,sse2"))) uint64_t clmulUpdate(uint64_t value, const unsigned char* p, size_t n)
{
    const FoldConstants& k = foldConstants();
    auto load = [](const unsigned char* q) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    };
    // The running value is the same as XOR-ing it into the next eight bytes and starting from 0.
    __m128i a0 = _mm_xor_si128(load(p), _mm_cvtsi64_si128(static_cast<long long>(value)));
    __m128i a1 = load(p + 16), a2 = load(p + 32), a3 = load(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        // Each lane moves on by the 64 bytes (512 bits) that the four lanes cover together.
        a0 = _mm_xor_si128(fold(a0, k.k512), load(p));
        a1 = _mm_xor_si128(fold(a1, k.k512), load(p + 16));
        a2 = _mm_xor_si128(fold(a2, k.k512), load(p + 32));
        a3 = _mm_xor_si128(fold(a3, k.k512), load(p + 48));
        p += 64;
        n -= 64;
    }
    // Lane a0 lies 48 bytes before a3, so it moves 384 bits; a1 moves 256 and a2 128.
    __m128i a =
        _mm_xor_si128(_mm_xor_si128(fold(a0, k.k384), fold(a1, k.k256)), _mm_xor_si128(fold(a2, k.k128), a3));
    while (n >= 16) {
        a = _mm_xor_si128(fold(a, k.k128), load(p));
        p += 16;
        n -= 16;
    }
    unsigned char lane[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lane), a);
    // The lane already contains the starting value, so its reduction begins from 0; the result
    // then runs through the remaining 0 to 15 bytes.
    return slicedUpdate(slicedUpdate(0, lane, 16), p, n);
}

bool haveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return have;
}
#endif

} // namespace

uint64_t crc::updateBytewise(uint64_t value, const unsigned char* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        value = (value >> 8) ^ kTables[0][(value ^ data[i]) & 0xFF];
    return value;
}

uint64_t crc::update(uint64_t value, const unsigned char* data, size_t length)
{
#if BRINDLE_CRC_CLMUL
    // The length limit affects only speed, not the result, but must not fall below the 64 bytes
    // clmulUpdate needs.
    if (length >= 256 && haveClmul())
        return clmulUpdate(value, data, length);
#endif
    return slicedUpdate(value, data, length);
}

namespace {

uint64_t slicedUpdate(uint64_t value, const unsigned char* data, size_t length)
{
    const auto& t = kTables;
    while (length >= 16) {
        const uint64_t a = load64le(data) ^ value;
        const uint64_t b = load64le(data + 8);
        // A byte's table number is how many bytes follow it in the block: 15 for the first, 0 for
        // the last. The running value overlaps the first eight bytes.
        value = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][(a >> 24) & 0xFF] ^
                t[11][(a >> 32) & 0xFF] ^ t[10][(a >> 40) & 0xFF] ^ t[9][(a >> 48) & 0xFF] ^ t[8][a >> 56] ^
                t[7][b & 0xFF] ^ t[6][(b >> 8) & 0xFF] ^ t[5][(b >> 16) & 0xFF] ^ t[4][(b >> 24) & 0xFF] ^
                t[3][(b >> 32) & 0xFF] ^ t[2][(b >> 40) & 0xFF] ^ t[1][(b >> 48) & 0xFF] ^ t[0][b >> 56];
        data += 16;
        length -= 16;
    }
    return crc::updateBytewise(value, data, length);
}

} // namespace

uint64_t crc::crc64(const void* buffer, uint32_t bufferSize)
{
    // A null buffer gives 0, whereas an empty non-null one gives kStart.
    if (!buffer)
        return 0;
    return update(kStart, static_cast<const unsigned char*>(buffer), bufferSize);
}

uint64_t crc::crc64Buffer(const void* buffer, uint32_t buffSize, bool isHead, uint64_t value)
{
    if (!buffer)
        return 0;
    // For the head the passed value is ignored; later pieces must pass the previous result, in
    // stream order.
    return update(isHead ? kStart : value, static_cast<const unsigned char*>(buffer), buffSize);
}
