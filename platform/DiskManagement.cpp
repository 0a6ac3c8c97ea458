/*
 * Holds the one installed DiskManagement, made on first use, and the default answers that a
 * replacement may override.
 */
#include "platform/DiskManagement.h"

#include "platform/Platform.h"

namespace platform {
namespace {
std::unique_ptr<DiskManagement>& installed()
{
    static std::unique_ptr<DiskManagement> d = std::make_unique<DiskManagement>();
    return d;
}
} // namespace

DiskManagement& diskManagement()
{
    return *installed();
}

void setDiskManagement(std::unique_ptr<DiskManagement> d)
{
    // Null puts the default back. The previous object is destroyed here, so references obtained
    // from diskManagement() before this call dangle.
    installed() = d ? std::move(d) : std::make_unique<DiskManagement>();
}

QString DiskManagement::diskutilProgram() const
{
    const QString found = current().commands().findExecutable(QStringLiteral("diskutil"));
    // The fallback is returned without checking that it exists, so starting it can still fail.
    return found.isEmpty() ? QStringLiteral("/usr/sbin/diskutil") : found;
}

QList<FormatType> DiskManagement::formatTypes() const
{
    return {
        {QStringLiteral("ExFAT"), QStringLiteral("ExFAT")},
        {QStringLiteral("MS-DOS FAT32"), QStringLiteral("MS-DOS FAT32")},
        {QStringLiteral("Mac OS扩展"), QStringLiteral("Journaled HFS+")},
        {QStringLiteral("APFS"), QStringLiteral("APFS")},
    };
}

std::unique_ptr<MountWatcher> DiskManagement::makeMountWatcher() const
{
    return std::make_unique<MountWatcher>();
}

} // namespace platform
