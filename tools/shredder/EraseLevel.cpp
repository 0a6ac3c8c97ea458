/*
 * Turns a level's tag into its label and pass count, and a pass count into a flag string. The
 * chosen level lives in the user defaults under two keys: store() derives the pass count from the
 * tag and writes both, and the stored... readers fetch each key on its own.
 */
#include "tools/shredder/EraseLevel.h"

#include "platform/Platform.h"

#include <array>

namespace {

// Indexed by tag, so the order must agree with the switch in passCount(): entry 3 ends in "(2次)"
// and tag 3 gives 2.
const std::array<const char*, EraseLevel::kCount> kLabels = {
    "HMG Infosec Standard 5 (1次)", "NIST 800-88 (1次)",
    "Brindle Secure Erase (1次)",   "Peter Gutmann's algorithm 2 (2次)",
    "DoD 5220.22-M (3次)",          "U.S. Army AR380-19 (3次)",
    "DoD 5220.22-M ECE (7次)",      "Peter Gutmann's algorithm 35 (35次)",
};

const QString kTimesKey = QStringLiteral("EraserTimes");
const QString kTagKey = QStringLiteral("EraserTimesTag");

} // namespace

QString EraseLevel::label(int tag)
{
    return QString::fromUtf8(kLabels[tag >= 0 && tag < kCount ? tag : 0]);
}

int EraseLevel::passCount(int tag)
{
    switch (tag) {
    case 3:
        return 2;
    case 4:
    case 5:
        return 3;
    case 6:
        return 7;
    case 7:
        return 35;
    default:
        return 1;
    }
}

QString EraseLevel::flagForPassCount(int passes)
{
    switch (passes) {
    case 35:
        return QStringLiteral("-fvrz");
    case 7:
        return QStringLiteral("-fmvrz");
    case 3:
        return QStringLiteral("-fEvrz");
    default:
        return QStringLiteral("-fsvrz");
    }
}

int EraseLevel::storedPassCount()
{
    const int times = platform::current().defaults().value(kTimesKey).toInt();
    // toInt() gives 0 for a missing or non-numeric value, so this one test covers those as well as
    // negative counts.
    return times > 0 ? times : 1;
}

int EraseLevel::storedTag()
{
    // Returned without a range check; label() falls back to entry 0 for a tag outside the table.
    return platform::current().defaults().value(kTagKey).toInt();
}

void EraseLevel::store(int tag)
{
    platform::UserDefaults& defaults = platform::current().defaults();
    defaults.setValue(kTimesKey, passCount(tag));
    defaults.setValue(kTagKey, tag);
    defaults.synchronize();
}
