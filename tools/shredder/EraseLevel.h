#pragma once
// The eight erase levels: their labels, pass counts and srm flags, and the level chosen in the
// user defaults ("EraserTimes" holds the pass count, "EraserTimesTag" the tag). Any thread.

#include <QString>

class EraseLevel {
public:
    static constexpr int kCount = 8;

    // The label of a tag; any tag outside 0..7 gives the tag-0 label.
    static QString label(int tag);
    // 2, 3, 3, 7, 35 for tags 3..7, 1 for every other tag.
    static int passCount(int tag);
    // 35 -> "-fvrz", 7 -> "-fmvrz", 3 -> "-fEvrz", anything else -> "-fsvrz".
    static QString flagForPassCount(int passes);

    // The stored pass count, 1 when missing or not positive.
    static int storedPassCount();
    // The stored tag, 0 when missing.
    static int storedTag();
    // Stores the tag and its pass count and writes the defaults at once.
    static void store(int tag);
};
