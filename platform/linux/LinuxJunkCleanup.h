#pragma once
// The Linux side of the junk cleaner's system needs: no privacy gate, and the freedesktop trash
// emptied properly (the files/ folder and the matching info/*.trashinfo records of every trash the
// junk table lists). Reads the trash locations from the platform's junk table, so tests drive it
// with a fake table. Never follows a symbolic link.

#include "platform/JunkCleanup.h"

namespace platform {

class LinuxJunkCleanup : public JunkCleanup {
public:
    AccessStatus fullDiskAccessStatus() const override { return Granted; }
    bool openFullDiskAccessSettings() override { return false; }
    // Empties each trash folder (the parent of a listed ".../files" location): every entry of
    // files/, every "*.trashinfo" of info/ and the directorysizes cache. Returns the trash folders
    // emptied, separated by ", ".
    QString emptyTrash() override;
};

} // namespace platform
