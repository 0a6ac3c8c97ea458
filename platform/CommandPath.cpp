/*
 * Turns command names into executable paths by trying a folder list in order. Lookup and the PATH
 * text for children both go through folders(), so an override of it changes both alike.
 */
#include "platform/CommandPath.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

CommandPath::CommandPath(QStringList folders) : m_folders(std::move(folders)) {}

QStringList CommandPath::processPath()
{
    QStringList out;
    // Empty entries, which shells read as the current folder, are dropped: "/a::/b" gives two
    // folders.
    for (const QString& dir : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out.append(dir);
    if (out.isEmpty())
        out = {QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin"),
               QStringLiteral("/sbin")};
    return out;
}

QStringList CommandPath::folders() const
{
    return m_folders.isEmpty() ? processPath() : m_folders;
}

QString CommandPath::findExecutable(const QString& name) const
{
    if (name.isEmpty())
        return {};
    auto isExecutableFile = [](const QString& path) {
        const QFileInfo info(path);
        // Folders usually carry the execute bit too, hence the isFile test.
        return info.isFile() && info.isExecutable();
    };
    // A name with a slash is never searched for: "/bin/rm" is checked as it stands, "./rm" gives
    // empty.
    if (name.contains(QLatin1Char('/')))
        return QDir::isAbsolutePath(name) && isExecutableFile(name) ? name : QString();
    for (const QString& dir : folders()) {
        const QString candidate = QDir(dir).filePath(name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

QString CommandPath::searchPath() const
{
    return folders().join(QLatin1Char(':'));
}

} // namespace platform
