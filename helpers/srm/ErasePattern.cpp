/*
 * Turns an erase level into the ordered list of overwrite passes and words a pass for messages.
 * SecureEraser asks for the list once per file and writes it front to back. Random passes carry no
 * bytes, since their data is generated while writing; the stream passed in here only shuffles the
 * fixed Gutmann passes.
 */
#include "ErasePattern.h"

#include "RandomStream.h"

#include <cstdio>

namespace srm {

std::string ErasePattern::describe() const
{
    if (random)
        return "random";
    std::string text;
    for (unsigned char b : bytes) {
        // The longest piece, " 0x92", needs six bytes with its terminator.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s0x%02x", text.empty() ? "" : " ", b);
        text += hex;
    }
    return text;
}

std::vector<ErasePattern> erasePasses(EraseLevel level, bool zeroLast, RandomStream& random)
{
    using P = ErasePattern;
    std::vector<P> passes;
    switch (level) {
    case EraseLevel::Simple:
        passes = {P::randomData()};
        break;
    case EraseLevel::DoE:
        // Two random passes, then a known value.
        passes = {P::randomData(), P::randomData(), P::fixed({0xff})};
        break;
    case EraseLevel::DoD7:
        passes = {P::fixed({0xf6}), P::fixed({0x00}), P::fixed({0xff}), P::randomData(),
                  P::fixed({0x00}), P::fixed({0xff}), P::randomData()};
        break;
    case EraseLevel::Gutmann: {
        std::vector<P> fixedPasses = {
            P::fixed({0x55}),
            P::fixed({0xaa}),
            P::fixed({0x92, 0x49, 0x24}),
            P::fixed({0x49, 0x24, 0x92}),
            P::fixed({0x24, 0x92, 0x49}),
            P::fixed({0x00}),
            P::fixed({0x11}),
            P::fixed({0x22}),
            P::fixed({0x33}),
            P::fixed({0x44}),
            P::fixed({0x55}),
            P::fixed({0x66}),
            P::fixed({0x77}),
            P::fixed({0x88}),
            P::fixed({0x99}),
            P::fixed({0xaa}),
            P::fixed({0xbb}),
            P::fixed({0xcc}),
            P::fixed({0xdd}),
            P::fixed({0xee}),
            P::fixed({0xff}),
            P::fixed({0x92, 0x49, 0x24}),
            P::fixed({0x49, 0x24, 0x92}),
            P::fixed({0x24, 0x92, 0x49}),
            P::fixed({0x6d, 0xb6, 0xdb}),
            P::fixed({0xb6, 0xdb, 0x6d}),
            P::fixed({0xdb, 0x6d, 0xb6}),
        };
        // Fisher-Yates from the back: i runs from 27 down to 2, and slot i - 1 swaps with one of
        // slots 0 to i - 1, possibly itself.
        for (std::size_t i = fixedPasses.size(); i > 1; --i)
            std::swap(fixedPasses[i - 1], fixedPasses[random.below(i)]);
        // The random passes stay outside the shuffle, four before and four after: 4 + 27 + 4 = 35.
        passes.assign(4, P::randomData());
        passes.insert(passes.end(), fixedPasses.begin(), fixedPasses.end());
        passes.insert(passes.end(), 4, P::randomData());
        break;
    }
    }
    // Added to whichever level was chosen: Simple then has two passes, Gutmann 36.
    if (zeroLast)
        passes.push_back(P::fixed({0x00}));
    return passes;
}

} // namespace srm
