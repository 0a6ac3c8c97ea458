#include "platform/linux/LinuxPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString LinuxPaths::homePath() const { return QDir::homePath(); }

QString LinuxPaths::tempPath() const
{
    // A per-user private folder, like a Mac's temporary folder: the program keeps command output
    // under fixed names there, which nobody else may plant or read.
    static const QString path = [] {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QFileInfo(base).isDir())
            base = QDir::tempPath();
        const uid_t uid = ::getuid();
        const QByteArray dir = QFile::encodeName(base + QStringLiteral("/brindlemac-%1").arg(uid));
        ::mkdir(dir.constData(), 0700);
        struct stat st;
        if (::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0)
            return QFile::decodeName(dir);
        // Someone else's folder stands there: use a fresh one of our own.
        QByteArray tmpl = QFile::encodeName(QDir::tempPath()) + "/brindlemac-XXXXXX";
        if (::mkdtemp(tmpl.data()))
            return QFile::decodeName(tmpl);
        return QDir::tempPath();
    }();
    return path;
}

QStringList LinuxPaths::applicationPaths() const
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = homePath() + QStringLiteral("/.local/share");
    return {dataHome + QStringLiteral("/applications"), QStringLiteral("/usr/local/share/applications"),
            QStringLiteral("/usr/share/applications"), QStringLiteral("/opt")};
}

} // namespace platform
