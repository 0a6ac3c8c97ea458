#pragma once
// What one overwrite pass writes, and the pass sequence of each erase level.

#include <cstdint>
#include <string>
#include <vector>

namespace srm {

class RandomStream;

// -s: one pass; -E: three passes (US DoE M205.1-2); -m: seven passes (DoD 5220.22-M ECE);
// none of them: the 35 passes of Peter Gutmann's method.
enum class EraseLevel { Simple, DoE, DoD7, Gutmann };

struct ErasePattern {
    bool random = false;
    // The repeating byte sequence of a fixed pass (one or three bytes).
    std::vector<unsigned char> bytes;

    static ErasePattern randomData() { return {true, {}}; }
    static ErasePattern fixed(std::vector<unsigned char> b) { return {false, std::move(b)}; }
    // "random" or the bytes in hex: "0x92 0x49 0x24".
    std::string describe() const;
    bool operator==(const ErasePattern&) const = default;
};

// The passes of a level in order, with a final pass of zeros when zeroLast is set. The 27 fixed
// passes of the Gutmann method are written in a random order, as the method asks.
std::vector<ErasePattern> erasePasses(EraseLevel level, bool zeroLast, RandomStream& random);

} // namespace srm
