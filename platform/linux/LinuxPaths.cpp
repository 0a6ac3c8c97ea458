#include "platform/linux/LinuxPaths.h"

#include <QDir>

namespace platform {

QString LinuxPaths::homePath() const { return QDir::homePath(); }

QString LinuxPaths::tempPath() const { return QDir::tempPath(); }

QStringList LinuxPaths::applicationPaths() const
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = homePath() + QStringLiteral("/.local/share");
    return {dataHome + QStringLiteral("/applications"), QStringLiteral("/usr/local/share/applications"),
            QStringLiteral("/usr/share/applications"), QStringLiteral("/opt")};
}

} // namespace platform
