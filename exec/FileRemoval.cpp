#include "exec/FileRemoval.h"

#include "platform/RemoveTree.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exec {

QByteArray FileRemoval::fileSystemRepresentation(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    return QFile::encodeName(path);
}

bool FileRemoval::isRemovablePath(const QByteArray& fsPath)
{
    return platform::removalRefusal(fsPath.toStdString()) == nullptr;
}

bool FileRemoval::isDeletableFileAtPath(const QByteArray& fsPath)
{
    struct stat st;
    if (fsPath.isEmpty() || lstat(fsPath.constData(), &st) != 0)
        return false;
    QByteArray item = fsPath;
    while (item.size() > 1 && item.endsWith('/'))
        item.chop(1);
    const qsizetype slash = item.lastIndexOf('/');
    const QByteArray parent = slash > 0 ? item.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
    if (access(parent.constData(), W_OK | X_OK) != 0)
        return false;
    return !S_ISDIR(st.st_mode) || access(fsPath.constData(), R_OK | W_OK | X_OK) == 0;
}

bool FileRemoval::makeDeletable(const QByteArray& fsPath, QString* error)
{
    struct stat st;
    if (lstat(fsPath.constData(), &st) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (S_ISLNK(st.st_mode))
        return true; // a link's own rights do not matter, and changing them would reach its target
    // A folder needs search rights to be emptied; a file never needs to become executable.
    const mode_t owner = S_ISDIR(st.st_mode) ? S_IRWXU : S_IRUSR | S_IWUSR;
    if (fchmodat(AT_FDCWD, fsPath.constData(), (st.st_mode | owner) & 07777, AT_SYMLINK_NOFOLLOW) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool FileRemoval::removeItem(const QByteArray& fsPath, QString* error)
{
    std::string why;
    if (platform::removeTree(fsPath.toStdString(), true, &why))
        return true;
    if (error)
        *error = QString::fromLocal8Bit(why.c_str());
    return false;
}

} // namespace exec
