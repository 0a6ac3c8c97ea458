/*
 * Supplies the file systems offered for formatting and a watcher for mount changes. Each call
 * makes a new watcher, which the caller owns.
 */
#include "platform/linux/LinuxDiskManagement.h"

#include "platform/linux/MountInfoWatcher.h"

namespace platform {

QList<FormatType> LinuxDiskManagement::formatTypes() const
{
    return {
        {QStringLiteral("ExFAT"), QStringLiteral("ExFAT")},
        {QStringLiteral("MS-DOS FAT32"), QStringLiteral("MS-DOS FAT32")},
        {QStringLiteral("ext4"), QStringLiteral("ext4")},
    };
}

std::unique_ptr<MountWatcher> LinuxDiskManagement::makeMountWatcher() const
{
    return std::make_unique<MountInfoWatcher>();
}

} // namespace platform
