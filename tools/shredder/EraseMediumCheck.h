#pragma once
// Whether overwriting in place can reach the old blocks of the chosen items: not on solid-state
// drives (the drive remaps writes) nor on copy-on-write file systems (every write goes to new
// blocks). Asks the platform layer; any thread.

#include "tools/shredder/FileObj.h"

#include <QString>

class EraseMediumCheck {
public:
    static bool isCopyOnWrite(const QString& fileSystemType);
    // A warning for the checked records, in the words of the confirmation view; empty when none
    // of them lies on such a medium.
    static QString warningFor(const FileObjList& records);
};
