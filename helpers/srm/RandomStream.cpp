/*
 * Generates the overwrite data, shuffle draws and random names from four words of state. A
 * constructor fills the state, and fill() and below() both advance it through next(). Nothing
 * locks it, so calls must not overlap.
 */
#include "RandomStream.h"

#include <cstring>
#include <ctime>

#include <sys/random.h>
#include <unistd.h>

namespace srm {
namespace {

std::uint64_t splitmix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
inline std::uint64_t rotl(std::uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

} // namespace

RandomStream::RandomStream()
{
    if (getrandom(m_s, sizeof m_s, 0) != static_cast<ssize_t>(sizeof m_s)) {
        // No kernel entropy (very old kernel): still differ from run to run.
        std::uint64_t x =
            static_cast<std::uint64_t>(std::time(nullptr)) ^ (static_cast<std::uint64_t>(getpid()) << 32);
        for (auto& s : m_s)
            s = splitmix(x);
    }
    // From an all-zero state next() would return 0 forever.
    if ((m_s[0] | m_s[1] | m_s[2] | m_s[3]) == 0)
        m_s[0] = 1;
}

RandomStream::RandomStream(std::uint64_t seed)
{
    for (auto& s : m_s)
        s = splitmix(seed);
}

std::uint64_t RandomStream::next()
{
    const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
    const std::uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
}

void RandomStream::fill(unsigned char* data, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t v = next();
        std::memcpy(data + i, &v, 8);
    }
    // The tail uses up a whole draw, so fill(3) then fill(5) gives other bytes than fill(8).
    if (i < size) {
        const std::uint64_t v = next();
        std::memcpy(data + i, &v, size - i);
    }
}

std::uint64_t RandomStream::below(std::uint64_t bound)
{
    // Rejection sampling keeps the shuffle unbiased.
    const std::uint64_t limit = bound == 0 ? 0 : UINT64_MAX - UINT64_MAX % bound;
    // For bound 10 the limit is 18446744073709551610, a multiple of 10; the six values from there
    // up are drawn again.
    std::uint64_t v;
    do
        v = next();
    while (v >= limit);
    return v % bound;
}

} // namespace srm
