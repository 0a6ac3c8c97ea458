#pragma once
// The volume operations of the disk manager as `diskutil` runs: each value from outside (a typed
// name, a device identifier, a disk UUID) is one argument of its own and never meets a shell.
// Blocking: call them off the UI thread. Any thread.

#include <QString>

class VolumeObj;

namespace VolumeOperations {

struct Result {
    QString outputPath; // the runner's capture file; empty when nothing was run
    bool succeeded = false;
    QString message; // what diskutil said when it failed
};

// The rename rule of FAT32 volumes: upper case, the first 11 characters.
QString fat32Name(const QString& name);
// A typed name as the rename sends it for a volume of that file-system type.
QString renameName(const QString& diskType, const QString& typed);
// Empty or one blank: nothing to do.
bool isBlankName(const QString& name);

// "diskutil rename <uuid> <name>" (the repair runner).
Result rename(const QString& diskUUID, const QString& name);
// The same through the runner of a rename before re-formatting.
Result renameBeforeReformat(const QString& diskUUID, const QString& name);
// "diskutil eraseVolume <filesystem> <name> <device>".
Result eraseVolume(const QString& filesystemName, const QString& name, const QString& device);
// "diskutil mount|unmount <device>".
Result mount(const QString& device, bool unmount);
// "diskutil eject <uuid>".
Result eject(const QString& diskUUID);
// Where the volume is mounted now, as "diskutil info -plist" says (the repair runner); empty when
// it says nothing.
QString currentMountPoint(const QString& device);
// Starts "diskutil reformat <device>" without waiting for it.
bool startReformat(const QString& device);

// Why a volume must not be formatted (it holds "/" or the home folder); empty when it may be.
QString refuseFormatReason(const VolumeObj& volume);

} // namespace VolumeOperations
