/*
 * Resolves the resource and user data folders afresh on each call: a path given to the constructor
 * wins, then the environment, then a default built from the executable's folder or the home
 * folder. The result is only a path; neither folder is created here.
 */
#include "platform/linux/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

AppResources::AppResources(QString resourceDir, QString userDataDir)
    : m_resourceDir(std::move(resourceDir)), m_userDataDir(std::move(userDataDir))
{
}

QString AppResources::resourceDir() const
{
    if (!m_resourceDir.isEmpty())
        return m_resourceDir;
    const QString fromEnv = qEnvironmentVariable("BRINDLE_RESOURCE_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString beside = appDir + QStringLiteral("/Resources");
    if (QFileInfo(beside).isDir())
        return beside;
    // cleanPath works on the text alone: /usr/bin/../share/brindlemac becomes
    // /usr/share/brindlemac whether or not that folder exists.
    return QDir::cleanPath(appDir + QStringLiteral("/../share/brindlemac"));
}

QString AppResources::userDataDir() const
{
    if (!m_userDataDir.isEmpty())
        return m_userDataDir;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/BrindleMac");
}

} // namespace platform
