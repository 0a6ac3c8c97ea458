/*
 * Decides whether an item must be kept from removal. The constructor turns the listed folders into
 * a set of paths and a set of device and inode pairs, and guards() checks an item against both.
 * Callers can build the path that guards() expects with realItemPath().
 */
#include "tools/largefiles/ProtectedItems.h"

#include "common/StringMessage.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

QByteArray resolved(const QByteArray& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

ProtectedItems::ProtectedItems() : ProtectedItems(SystemFolder::systemFilePaths()) {}

ProtectedItems::ProtectedItems(const QStringList& paths)
{
    for (const QString& entry : paths) {
        const QByteArray listed = withoutTrailingSlashes(QFile::encodeName(entry));
        if (!listed.startsWith('/'))
            continue;
        // Kept even when the folder cannot be resolved, so the check by path still covers it.
        m_paths << listed;
        const QByteArray real = resolved(listed);
        if (real.isEmpty())
            continue;
        if (real != listed)
            m_paths << real;
        // The folder and every folder holding it, up to "/".
        QByteArray folder = real;
        for (;;) {
            struct stat st;
            if (::stat(folder.constData(), &st) == 0)
                m_identities.insert({quint64(st.st_dev), quint64(st.st_ino)});
            if (folder == "/")
                break;
            const qsizetype slash = folder.lastIndexOf('/');
            // For "/usr/lib" this visits "/usr/lib", "/usr" and "/", where the loop ends.
            folder = slash > 0 ? folder.left(slash) : QByteArray("/");
        }
    }
}

bool ProtectedItems::guards(const QByteArray& itemPath) const
{
    const QByteArray item = withoutTrailingSlashes(itemPath);
    // An empty path counts as guarded, so a caller without a proper path is refused.
    if (item.isEmpty())
        return true;
    // The added slash makes "/usr" match "/usr/lib" but not "/usrlocal".
    const QByteArray below = item == "/" ? item : item + '/';
    for (const QByteArray& path : m_paths)
        if (path == item || path.startsWith(below))
            return true;
    struct stat st;
    return ::lstat(item.constData(), &st) == 0 &&
           m_identities.contains({quint64(st.st_dev), quint64(st.st_ino)});
}

QByteArray ProtectedItems::realItemPath(const QByteArray& folder, const QList<QByteArray>& components)
{
    QByteArray path = resolved(folder);
    if (path.isEmpty())
        path = withoutTrailingSlashes(folder);
    for (const QByteArray& component : components) {
        if (!path.endsWith('/'))
            path += '/';
        // Components are appended without resolving them, so a link among them stays a link.
        path += component;
    }
    return path;
}
