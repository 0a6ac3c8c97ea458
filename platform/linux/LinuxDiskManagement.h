#pragma once
// The disk manager on Linux: our own `diskutil` layer in the resource folder (found first on the
// command path), ext4 in place of the Mac's journaled type and no APFS, mount notifications from
// the kernel's mount table.

#include "platform/DiskManagement.h"

namespace platform {

class LinuxDiskManagement : public DiskManagement {
public:
    QList<FormatType> formatTypes() const override;
    std::unique_ptr<MountWatcher> makeMountWatcher() const override;
};

} // namespace platform
