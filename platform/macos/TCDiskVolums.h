#pragma once
// The mounted-volume list of the Mac: the root folder of every mounted volume with a non-zero
// size, the running system's "/" first, then each volume mounted below "/Volumes" in listing
// order. Read below the system root of the paths, afresh on every call; safe from any thread.

#include <QStringList>

namespace platform {

class Paths;

class TCDiskVolums {
public:
    // Root paths as the Mac names them ("/", "/Volumes/Name"), not resolved.
    static QStringList allDiskVolums(const Paths& paths);
};

} // namespace platform
