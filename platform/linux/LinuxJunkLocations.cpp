#include "platform/linux/LinuxJunkLocations.h"

#include "platform/Platform.h"

#include <QFile>

#include <cstring>

#include <fcntl.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
namespace {

bool allDigits(QByteArrayView s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

struct stat lstatOf(const QByteArray& path, bool* ok)
{
    struct stat st {};
    *ok = lstat(path.constData(), &st) == 0;
    return st;
}

// Every rotated log in the open folder (root followed by relative), depth first in listing
// order: regular files only, links and everything else left alone, no link followed on the way
// down. Takes over dirFd. Unreadable folders contribute nothing.
void addRotatedLogs(int dirFd, const QByteArray& root, const QByteArray& relative, QList<JunkLocation>& array)
{
    QList<QByteArray> names;
    const int probe = dirFd < 0 ? -1 : ::dup(dirFd); // the listing takes dirFd over
    JunkLocations::listFolderAt(dirFd, &names);
    for (const QByteArray& name : names) {
        struct stat st;
        if (probe < 0 || fstatat(probe, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QByteArray sub = relative.isEmpty() ? name : relative + '/' + name;
        if (S_ISDIR(st.st_mode))
            addRotatedLogs(::openat(probe, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                           root, sub, array);
        else if (S_ISREG(st.st_mode) && LinuxJunkLocations::isRotatedLogName(name))
            array.append({JunkLocations::join(root, sub), JunkLocation::Item, root.size()});
    }
    if (probe >= 0)
        ::close(probe);
}

// Kind "matching entries" for the files of a folder whose names pass the test.
template <typename Test> void addMatchingFiles(const QString& folder, Test test, QList<JunkLocation>& array)
{
    const QByteArray dir = QFile::encodeName(folder);
    QList<QByteArray> names;
    JunkLocations::listFolder(dir, &names);
    for (const QByteArray& name : names) {
        if (test(name))
            array.append({JunkLocations::join(dir, name), JunkLocation::Item});
    }
}

QByteArray unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && allDigits(QByteArrayView(field).sliced(i + 1, 3))) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

LinuxJunkLocations::LinuxJunkLocations(QString systemRoot, QString mountInfo)
    : m_systemRoot(std::move(systemRoot)), m_mountInfo(std::move(mountInfo))
{
}

QString LinuxJunkLocations::home() const
{
    return current().paths().homePath();
}

QString LinuxJunkLocations::userTempFolder()
{
    QString value = qEnvironmentVariable("TMPDIR");
    while (value.size() > 1 && value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value.startsWith(QLatin1Char('/')) ? value : QStringLiteral("/tmp");
}

QString LinuxJunkLocations::xdg(const char* variable, const char* fallback) const
{
    const QString value = qEnvironmentVariable(variable);
    if (value.startsWith(QLatin1Char('/')))
        return value;
    return home() + QLatin1Char('/') + QLatin1String(fallback);
}

bool LinuxJunkLocations::isRotatedLogName(const QByteArray& name)
{
    for (const char* ext : {".gz", ".xz", ".bz2", ".zst", ".lz4", ".lzma", ".old"}) {
        if (name.endsWith(ext) && name.size() > qsizetype(strlen(ext)))
            return true;
    }
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0 && allDigits(QByteArrayView(name).sliced(dot + 1)))
        return true; // syslog.1
    const qsizetype dash = name.lastIndexOf('-');
    const QByteArrayView date = dash > 0 ? QByteArrayView(name).sliced(dash + 1) : QByteArrayView();
    return date.size() == 8 && allDigits(date); // messages-20240101
}

void LinuxJunkLocations::systemJunk(QList<JunkLocation>& array) const
{
    // Only what logrotate already retired: live logs are open in running services, and the
    // folders below /var/log are expected to exist by the services writing into them.
    const QByteArray logs = QFile::encodeName(system(QStringLiteral("/var/log")));
    addRotatedLogs(openFolderBelow(logs, QByteArray()), logs, QByteArray(), array);
    getSubPathFilesWithPath(system(QStringLiteral("/var/crash")), array);
    getSubPathFilesWithPath(system(QStringLiteral("/var/lib/systemd/coredump")), array);
    addFile(home() + QStringLiteral("/.xsession-errors.old"), array);
    addMatchingFiles(
        xdg("XDG_DATA_HOME", ".local/share") + QStringLiteral("/xorg"),
        [](const QByteArray& name) { return name.endsWith(".old"); }, array);
}

void LinuxJunkLocations::applicationJunk(QList<JunkLocation>& array) const
{
    const QString h = home();
    const QString cache = xdg("XDG_CACHE_HOME", ".cache");
    const QString config = xdg("XDG_CONFIG_HOME", ".config");
    const QString data = xdg("XDG_DATA_HOME", ".local/share");
    getSubPathFilesWithPath(cache, array);

    // Sandboxed (Flatpak) applications keep their XDG cache in their own folder.
    const QByteArray flatpaks = QFile::encodeName(h + QStringLiteral("/.var/app"));
    QList<QByteArray> apps;
    listFolder(flatpaks, &apps);
    for (const QByteArray& app : apps)
        getSubPathFilesBelow(flatpaks, app + "/cache", array);

    const QByteArray jetbrains = QFile::encodeName(cache + QStringLiteral("/JetBrains"));
    QList<QByteArray> products;
    listFolder(jetbrains, &products);
    for (const QByteArray& product : products)
        getSubPathFilesBelow(jetbrains, product + "/log", array);

    getSubPathFilesWithPath(config + QStringLiteral("/google-chrome/Default/Application Cache/"), array);
    getSubPathFilesWithPath(config + QStringLiteral("/chromium/Default/Application Cache/"), array);
    const QString teams = config + QStringLiteral("/Microsoft/Microsoft Teams/");
    addApplicationCaches({h + QStringLiteral("/Dropbox/.dropbox.cache/"), data + QStringLiteral("/Steam/"),
                          teams, h + QStringLiteral("/.minecraft/"), h + QStringLiteral("/.lunarclient/")},
                         array);
    getSubPathFilesWithPath(teams + QStringLiteral("GPUCache"), array); // its real name; case matters here
}

void LinuxJunkLocations::mailAttachments(QList<JunkLocation>& array) const
{
    // Attachments opened from Thunderbird, Claws Mail and Sylpheed are copied to these folders.
    // Thunderbird writes to the user's temporary folder, not to this program's private one.
    const QString temp = m_systemRoot.isEmpty() ? userTempFolder() : system(QStringLiteral("/tmp"));
    addFolder(temp + QStringLiteral("/mozilla_") + current().system().userName() + QLatin1Char('0'), array);
    addFolder(home() + QStringLiteral("/.claws-mail/mimetmp"), array);
    addFolder(home() + QStringLiteral("/.sylpheed-2.0/mimetmp"), array);
}

void LinuxJunkLocations::trashPaths(QList<JunkLocation>& array) const
{
    const QByteArray uid = QByteArray::number(getuid());
    for (const QByteArray& mountPoint : mountPoints(m_mountInfo)) {
        struct statvfs vfs;
        if (statvfs(mountPoint.constData(), &vfs) != 0 || vfs.f_blocks == 0)
            continue; // gone, or a virtual file system without a size
        const QByteArray top = mountPoint == "/" ? QByteArray() : mountPoint;
        // Anyone who can write to a volume can plant its trash folders: everything below the
        // mount point is reached without following a link.
        const qsizetype anchor = qMax<qsizetype>(top.size(), 1);
        // The administrator's shared trash counts only as the freedesktop trash rules allow it:
        // a real folder (no link) with the sticky bit.
        bool ok = false;
        const struct stat shared = lstatOf(top + "/.Trash", &ok);
        if (ok && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) &&
            exists(top + "/.Trash/" + uid + "/files"))
            array.append({top + "/.Trash/" + uid + "/files", JunkLocation::Folder, anchor});
        if (exists(top + "/.Trash-" + uid + "/files"))
            array.append({top + "/.Trash-" + uid + "/files", JunkLocation::Folder, anchor});
    }
    addFolder(xdg("XDG_DATA_HOME", ".local/share") + QStringLiteral("/Trash/files"), array);
}

QList<QByteArray> LinuxJunkLocations::mountPoints(const QString& mountInfo)
{
    QList<QByteArray> points;
    QFile file(mountInfo);
    if (!file.open(QIODevice::ReadOnly))
        return points;
    // "36 35 98:0 /root /mount/point options ... - type source options": the fifth field.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QByteArray point = unescapeMountField(fields[4]);
        if (point.startsWith('/') && !points.contains(point))
            points.append(point);
    }
    return points;
}

} // namespace platform
