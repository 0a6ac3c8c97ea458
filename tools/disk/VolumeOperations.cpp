/*
 * Runs diskutil operations as blocking calls: an argument list goes to one of the runners, and
 * finish() turns the outcome into a Result with a message for the user. Two differ:
 * currentMountPoint() reads the captured plist, and startReformat() launches a detached process.
 * The name helpers and refuseFormatReason() run no command; callers have to apply them first,
 * because the operations do not.
 */
#include "tools/disk/VolumeOperations.h"

#include "base/PlistFile.h"
#include "exec/CommandRunner.h"
#include "exec/ExecCommand.h"
#include "platform/DiskManagement.h"
#include "platform/Platform.h"
#include "tools/disk/VolumeObj.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace VolumeOperations {
namespace {

const QString kDiskutil = QStringLiteral("diskutil");

// Trims the whole text; it does not pick out single lines.
QString lastLines(const QByteArray& text)
{
    return QString::fromUtf8(text).trimmed();
}

// An empty path means no command was run, so outcome is not consulted. Once diskutil ran, the
// message comes from the first source with text: error output, the first 4096 bytes of the capture
// file, then the exit code.
Result finish(const QString& path, const exec::CommandOutcome& outcome)
{
    Result r;
    r.outputPath = path;
    r.succeeded = !path.isEmpty() && outcome.succeeded();
    if (r.succeeded)
        return r;
    if (path.isEmpty()) {
        r.message = QStringLiteral("命令过长，未执行。");
    } else if (!outcome.ran) {
        r.message = QStringLiteral("无法运行 diskutil。");
    } else {
        r.message = lastLines(outcome.errors);
        if (r.message.isEmpty()) {
            QFile out(path);
            if (out.open(QIODevice::ReadOnly))
                r.message = lastLines(out.read(4096));
        }
        if (r.message.isEmpty())
            r.message = QStringLiteral("diskutil 退出状态 %1。").arg(outcome.exitCode);
    }
    return r;
}

// Compares the file systems the paths lie on, not the paths. A failed stat() on either gives
// false.
bool sameDevice(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

} // namespace

QString fat32Name(const QString& name)
{
    // Cut after upper-casing, which can lengthen a text ("ß" becomes "SS"). "my usb stick" has 12
    // characters and becomes "MY USB STIC".
    return name.toUpper().left(11);
}

QString renameName(const QString& diskType, const QString& typed)
{
    return diskType.toLower().contains(QLatin1String("fat32")) ? fat32Name(typed) : typed;
}

bool isBlankName(const QString& name)
{
    // Two blanks do not count as blank.
    return name.isEmpty() || name == QLatin1String(" ");
}

Result rename(const QString& diskUUID, const QString& name)
{
    exec::CommandOutcome outcome;
    const QString path =
        aepairExecCommand({kDiskutil, QStringLiteral("rename"), diskUUID, name}, 128, &outcome);
    return finish(path, outcome);
}

Result renameBeforeReformat(const QString& diskUUID, const QString& name)
{
    exec::CommandOutcome outcome;
    const QString path =
        changeNameExecCommand({kDiskutil, QStringLiteral("rename"), diskUUID, name}, 128, &outcome);
    return finish(path, outcome);
}

Result eraseVolume(const QString& filesystemName, const QString& name, const QString& device)
{
    exec::CommandOutcome outcome;
    const QString path = eraserExecCommand(
        {kDiskutil, QStringLiteral("eraseVolume"), filesystemName, name, device}, 128, &outcome);
    return finish(path, outcome);
}

Result mount(const QString& device, bool unmount)
{
    exec::CommandOutcome outcome;
    const QString path = eraserExecCommand(
        {kDiskutil, unmount ? QStringLiteral("unmount") : QStringLiteral("mount"), device}, 64, &outcome);
    return finish(path, outcome);
}

Result eject(const QString& diskUUID)
{
    exec::CommandOutcome outcome;
    const QString path = aepairExecCommand({kDiskutil, QStringLiteral("eject"), diskUUID}, 64, &outcome);
    return finish(path, outcome);
}

QString currentMountPoint(const QString& device)
{
    const QString path =
        aepairExecCommand({kDiskutil, QStringLiteral("info"), QStringLiteral("-plist"), device}, 128);
    // No capture file, an unreadable plist and a missing key all end in an empty string, so empty
    // does not prove the volume unmounted.
    const std::optional<QVariant> root = path.isEmpty() ? std::nullopt : PlistFile::read(path);
    return root ? root->toMap().value(QStringLiteral("MountPoint")).toString() : QString();
}

// True means only that the process was launched; how the reformat ended is not reported back.
bool startReformat(const QString& device)
{
    return QProcess::startDetached(platform::diskManagement().diskutilProgram(),
                                   {QStringLiteral("reformat"), device});
}

QString refuseFormatReason(const VolumeObj& volume)
{
    const QString point = volume.volumeMountPoint;
    if (point == QLatin1String("/"))
        return QStringLiteral("“%1”是系统所在的磁盘，不能格式化。").arg(volume.volumeName);
    // Without a mount point there is nothing to compare, so the volume is not refused.
    if (point.isEmpty())
        return {};
    // Any volume holding the system or the user's files, however it is mounted.
    if (sameDevice(point, QStringLiteral("/")))
        return QStringLiteral("“%1”是系统所在的磁盘，不能格式化。").arg(volume.volumeName);
    const QString home = platform::current().paths().homePath();
    // The path tests also work when stat() fails. The added slash keeps folder names whole:
    // "/Volumes/Data" matches "/Volumes/Data/me" but not "/Volumes/Data2/me".
    if (sameDevice(point, home) || home == point || home.startsWith(point + QLatin1Char('/')))
        return QStringLiteral("“%1”上有您的个人文件夹，不能格式化。").arg(volume.volumeName);
    return {};
}

} // namespace VolumeOperations
