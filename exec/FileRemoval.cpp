/*
 * Removes or trashes one item by turning Qt byte arrays into std::string, leaving the file system
 * work to SafeTree or TrashMove, and folding their detailed outcomes into Removed, Failed or
 * Refused. The forms with a location first split the path into the names below it and stop with
 * Refused when it is not below. The rights check and the rights repair stand apart: neither remove
 * nor trash calls them, so a caller that wants them runs them first.
 */
#include "exec/FileRemoval.h"

#include "platform/Platform.h"
#include "platform/SafeTree.h"
#include "platform/TrashMove.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exec {

using platform::SafeTree;

namespace {

std::string bytes(const QByteArray& b)
{
    return std::string(b.constData(), size_t(b.size()));
}

// Removed needs both a clean walk and the chosen item itself gone. On success *error is left as it
// was.
FileRemoval::Result resultOf(const SafeTree::Outcome& outcome, QString* error)
{
    if (outcome.ok() && outcome.chosenRemoved)
        return FileRemoval::Result::Removed;
    if (error) {
        // A walk can fall short without recording an issue, so there is a fixed text for that
        // case.
        const std::string first = outcome.issues.empty() ? std::string("not removed") : outcome.firstError();
        *error = QFile::decodeName(QByteArray::fromStdString(first));
    }
    // One such issue anywhere in the list decides the result, because more rights must not be
    // tried on the item. An ordinary failure followed by a MountPoint issue is therefore Refused,
    // not Failed.
    for (const SafeTree::Issue& issue : outcome.issues) {
        if (issue.problem == SafeTree::Problem::Refused || issue.problem == SafeTree::Problem::Changed ||
            issue.problem == SafeTree::Problem::MountPoint)
            return FileRemoval::Result::Refused;
    }
    return FileRemoval::Result::Failed;
}

SafeTree::Options plainOptions()
{
    SafeTree::Options options;
    options.makeOwnFoldersWritable = true;
    return options;
}

FileRemoval::Result resultOf(const platform::TrashMove::Outcome& outcome, QString* error, QByteArray* trashedAs)
{
    using platform::TrashMove;
    // An empty infoPath means the trash folder holds the item directly. With trash "/t" and name
    // "a", the result is "/t/a" without an info file and "/t/files/a" with one.
    if (trashedAs)
        *trashedAs = outcome.result == TrashMove::Result::Moved
                         ? QByteArray::fromStdString(outcome.trash + (outcome.infoPath.empty() ? "/" : "/files/") +
                                                     outcome.name)
                         : QByteArray();
    // A missing item counts as Removed too, but its *trashedAs is empty, which lets a caller tell
    // it from a real move.
    if (outcome.result == TrashMove::Result::Moved || outcome.result == TrashMove::Result::Missing)
        return FileRemoval::Result::Removed;
    if (error)
        *error = QFile::decodeName(QByteArray::fromStdString(outcome.error));
    return outcome.result == TrashMove::Result::Refused ? FileRemoval::Result::Refused : FileRemoval::Result::Failed;
}

// The names from location down to fsPath, each one component; false with *error when fsPath is
// not strictly below location.
bool namesBelow(const QByteArray& location, const QByteArray& fsPath, std::vector<std::string>* names, QString* error)
{
    QList<QByteArray> components;
    if (!FileRemoval::componentsBelow(location, fsPath, &components)) {
        if (error)
            *error = QFile::decodeName(fsPath) + QStringLiteral(": not below ") + QFile::decodeName(location);
        return false;
    }
    // Appends without clearing, so the vector must arrive empty. Location "/a" and path "/a/b/c"
    // give "b" and "c".
    for (const QByteArray& c : components)
        names->push_back(bytes(c));
    return true;
}

} // namespace

QByteArray FileRemoval::fileSystemRepresentation(const QString& path)
{
    // U+FFFD stands for bytes some conversion to text could not keep: such a text no longer names
    // the item it came from (encoding it names another one, which may exist).
    if (path.isEmpty() || path.contains(QChar(0)) || path.contains(QChar::ReplacementCharacter))
        return {};
    return QFile::encodeName(path);
}

bool FileRemoval::isRemovablePath(const QByteArray& fsPath)
{
    // pathRefusal gives the reason for refusing a path, so null means it is acceptable.
    return SafeTree::pathRefusal(bytes(fsPath)) == nullptr;
}

bool FileRemoval::isDeletableFileAtPath(const QByteArray& fsPath)
{
    struct stat st;
    // lstat looks at a link itself, so a link whose target is gone still counts as present.
    if (fsPath.isEmpty() || lstat(fsPath.constData(), &st) != 0)
        return false;
    QByteArray item = fsPath;
    // Without this, the last slash of "/a/b/" would make "/a/b" its own parent instead of "/a".
    while (item.size() > 1 && item.endsWith('/'))
        item.chop(1);
    const qsizetype slash = item.lastIndexOf('/');
    // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
    const QByteArray parent = slash > 0 ? item.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
    // Removing an entry changes its folder, so write and search rights are needed there, not on a
    // plain file itself.
    if (access(parent.constData(), W_OK | X_OK) != 0)
        return false;
    // A folder must also be listed and emptied. Only this top folder is tested, not the ones
    // inside it.
    return !S_ISDIR(st.st_mode) || access(fsPath.constData(), R_OK | W_OK | X_OK) == 0;
}

// Changes the item's own mode and never its parent's. Unlike in remove and trash, error must not
// be null.
bool FileRemoval::makeDeletable(const QByteArray& fsPath, QString* error)
{
    QByteArray item = fsPath;
    while (item.size() > 1 && item.endsWith('/'))
        item.chop(1);
    const qsizetype slash = item.lastIndexOf('/');
    if (slash < 0 || !isRemovablePath(item)) {
        *error = QStringLiteral("refused");
        return false;
    }
    const QByteArray parent = slash == 0 ? QByteArray("/") : item.left(slash);
    // O_PATH needs no read right on what it opens, so an item whose owner bits are missing can
    // still be reached. With O_NOFOLLOW a final link yields a descriptor of the link itself.
    const int parentFd = ::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int fd =
        parentFd < 0 ? -1 : openat(parentFd, item.constData() + slash + 1, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    // Saved before close, which may overwrite errno. Below, a failed open reports this copy and a
    // failed fstat reports the current errno.
    const int err = errno;
    if (parentFd >= 0)
        ::close(parentFd);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(fd < 0 ? err : errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bool ok = true;
    // A link's own rights do not matter; a file never needs to become executable.
    if (!S_ISLNK(st.st_mode)) {
        // A file at 0444 becomes 0644 and a folder at 0050 becomes 0750; group and other bits stay
        // as they are.
        const mode_t owner = S_ISDIR(st.st_mode) ? S_IRWXU : S_IRUSR | S_IWUSR;
        // Nothing is written when the owner bits are already there. The mask drops the file type
        // bits that st_mode also carries but keeps setuid, setgid and sticky.
        ok = (st.st_mode & owner) == owner || SafeTree::setMode(fd, (st.st_mode | owner) & 07777);
        if (!ok)
            *error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    return ok;
}

FileRemoval::Result FileRemoval::remove(const QByteArray& fsPath, QString* error)
{
    return resultOf(SafeTree::removeTree(bytes(fsPath), plainOptions()), error);
}

FileRemoval::Result FileRemoval::remove(const QByteArray& location, const QByteArray& fsPath, QString* error)
{
    std::vector<std::string> names;
    if (!namesBelow(location, fsPath, &names, error))
        return Result::Refused;
    return resultOf(SafeTree::removeTree(bytes(location), names, plainOptions()), error);
}

FileRemoval::Result FileRemoval::trash(const QByteArray& fsPath, QString* error, QByteArray* trashedAs)
{
    return resultOf(platform::TrashMove::move(bytes(fsPath), platform::current().trashPlaces()), error, trashedAs);
}

FileRemoval::Result FileRemoval::trash(const QByteArray& location, const QByteArray& fsPath, QString* error,
                                       QByteArray* trashedAs)
{
    std::vector<std::string> names;
    if (!namesBelow(location, fsPath, &names, error))
        return Result::Refused;
    return resultOf(platform::TrashMove::move(bytes(location), names, platform::current().trashPlaces()), error,
                    trashedAs);
}

bool FileRemoval::removeItem(const QByteArray& fsPath, QString* error)
{
    // Failed and Refused both become false here; call remove when the difference matters.
    return remove(fsPath, error) == Result::Removed;
}

bool FileRemoval::componentsBelow(const QByteArray& location, const QByteArray& fsPath,
                                  QList<QByteArray>* out)
{
    // Cleared before the check, so a false return leaves the list empty rather than holding old
    // names.
    out->clear();
    std::vector<std::string> parts;
    if (!SafeTree::componentsBelow(bytes(location), bytes(fsPath), &parts))
        return false;
    for (const std::string& part : parts)
        out->append(QByteArray(part.data(), qsizetype(part.size())));
    return true;
}

} // namespace exec
