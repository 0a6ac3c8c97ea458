/*
 * Places absolute Mac paths below a system root by plain prefixing, so the same folder literals
 * serve a running Mac and a mounted tree.
 */
#include "platform/macos/MacPaths.h"

#include <QDir>

namespace platform {

MacPaths::MacPaths(QString sysroot)
{
    QString root = QDir::cleanPath(sysroot);
    // An empty root for "/" keeps resolve() from producing "//Library".
    m_sysroot = root == QLatin1String("/") ? QString() : root;
}

QString MacPaths::resolve(const QString& absolutePath) const
{
    // Relative paths pass unchanged; an already resolved path would be prefixed again.
    if (m_sysroot.isEmpty() || !absolutePath.startsWith(QLatin1Char('/')))
        return absolutePath;
    return m_sysroot + absolutePath;
}

QString MacPaths::homePath() const { return resolve(QStringLiteral("/Users/") + qEnvironmentVariable("USER")); }

QString MacPaths::tempPath() const { return QDir::tempPath(); }

QStringList MacPaths::applicationPaths() const
{
    return {homePath() + QStringLiteral("/Applications"), resolve(QStringLiteral("/Applications")),
            resolve(QStringLiteral("/Network/Applications")), resolve(QStringLiteral("/Developer/Applications"))};
}

} // namespace platform
