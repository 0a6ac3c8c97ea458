#pragma once
// A fast pseudo-random byte stream (xoshiro256**) seeded from the kernel. Overwrite data needs
// to be unpredictable enough to hide the old contents and cheap enough to keep up with the disk;
// a cryptographic generator would be the bottleneck on fast drives. One instance per thread.

#include <cstddef>
#include <cstdint>

namespace srm {

class RandomStream {
public:
    RandomStream();
    explicit RandomStream(std::uint64_t seed);

    std::uint64_t next();
    void fill(unsigned char* data, std::size_t size);
    // A uniform value in [0, bound).
    std::uint64_t below(std::uint64_t bound);

private:
    std::uint64_t m_s[4];
};

} // namespace srm
