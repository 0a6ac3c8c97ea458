#pragma once
// What the file system under a path is: its volume and type, whether the medium is solid-state,
// and the immutable flag of an item. Used by the shredder, whose overwrite-in-place promise
// depends on all three. Any thread may call; nothing is cached.

#include <QString>

namespace platform {

struct VolumeInfo {
    bool result = false; // the volume could be read
    QString volume;      // its mount point
    bool removable = false;
    bool writable = false;
    bool unmountable = false;
    QString description; // the device or source it is mounted from
    QString type;        // the file-system type in lower case: "ext4", "ntfs", "btrfs", "apfs" ...
};

enum class Medium { Unknown, Rotational, SolidState };

class FileSystems {
public:
    virtual ~FileSystems() = default;
    virtual VolumeInfo volumeInfo(const QString& path) const = 0;
    virtual Medium medium(const QString& path) const = 0;
    // The item's own flag; a symbolic link is never followed (and has none).
    virtual bool isImmutable(const QString& path) const = 0;
    // False when it could not be cleared (not permitted, or not supported there).
    virtual bool clearImmutable(const QString& path) = 0;
};

} // namespace platform
