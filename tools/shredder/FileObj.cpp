/*
 * Builds list entries from paths and turns entries back into paths, working on exact bytes because
 * a file name need not be valid text. Text paths go through exactPath() first and then join the
 * byte route in fileObjWithBytes(). Entries below a record store only their own name, so
 * pathBytes() and displayPath() climb the parent links to the record to rebuild the rest.
 */
#include "tools/shredder/FileObj.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The names in folder whose display form is name.
QList<QByteArray> namesShownAs(const QByteArray& folder, const QString& name)
{
    QList<QByteArray> found;
    // An empty folder stands for the root: that is what remains of "/" once exactPath() cuts its
    // trailing slash.
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!dir)
        return found;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray candidate(e->d_name);
        if (QFile::decodeName(candidate) == name)
            found.append(candidate);
    }
    ::closedir(dir);
    return found;
}

} // namespace

QByteArray FileObj::exactPath(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (!path.contains(QChar(kReplacement)))
        return encoded;
    // A name that is not valid text shows a replacement character: find the one name on the disk
    // that shows so, component by component. Two names that show alike cannot be told apart.
    QByteArray out;
    // An absolute path splits into an empty first part: "/a/b" gives "", "a", "b", and the slash
    // added before every later part restores the leading one.
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (i > 0)
            out += '/';
        if (!part.contains(QChar(kReplacement))) {
            out += QFile::encodeName(part);
            continue;
        }
        // out ends in the slash just added; chopped(1) leaves the folder to search, already in
        // exact bytes.
        const QList<QByteArray> names = namesShownAs(out.chopped(1), part);
        // With no match or several the whole path is given up, since a guess could pick another
        // item.
        if (names.size() != 1)
            return QByteArray();
        out += names.first();
    }
    return out;
}

std::shared_ptr<FileObj> FileObj::fileObjWithPath(const QString& path, bool listRecord)
{
    const QByteArray exact = exactPath(path);
    return exact.isEmpty() ? nullptr : fileObjWithBytes(exact, listRecord);
}

std::shared_ptr<FileObj> FileObj::fileObjWithBytes(const QByteArray& path, bool listRecord)
{
    auto obj = std::make_shared<FileObj>();
    obj->path = path;
    obj->url = QFile::decodeName(path);
    const qsizetype slash = path.lastIndexOf('/');
    obj->nameBytes = slash < 0 ? path : path.mid(slash + 1);
    obj->name = QFile::decodeName(obj->nameBytes);
    struct stat st;
    // A failed lstat() still yields an entry, with size, device and inode left at 0 and both kind
    // flags false.
    const bool exists = ::lstat(path.constData(), &st) == 0;
    obj->isDir = exists && S_ISDIR(st.st_mode);
    obj->isLink = exists && S_ISLNK(st.st_mode);
    if (exists) {
        obj->dev = quint64(st.st_dev);
        obj->ino = quint64(st.st_ino);
        obj->links = quint64(st.st_nlink);
    }
    const QString suffix = QFileInfo(obj->name).suffix();
    // A folder ending in "app" counts as a bundle: its type is "app" and it keeps its own size
    // even in the shred list.
    if (obj->isDir && suffix != QLatin1String("app")) {
        obj->type = QStringLiteral("Folder");
        obj->size = listRecord ? 0 : quint64(st.st_size);
    } else {
        obj->type = suffix;
        obj->size = exists ? quint64(st.st_size) : 0;
    }
    return obj;
}

QByteArray FileObj::pathBytes() const
{
    if (!parent)
        return path;
    QList<const FileObj*> chain;
    for (const FileObj* o = this; o; o = o->parent.get())
        chain.prepend(o);
    // The chain starts at the record, the only one with a full path: record "/a" with entries "b"
    // and "c" gives "/a/b/c".
    QByteArray out = chain.first()->path;
    for (qsizetype i = 1; i < chain.size(); ++i)
        out += '/' + chain[i]->nameBytes;
    return out;
}

QString FileObj::displayPath(qsizetype maxLength) const
{
    if (!parent)
        return url;
    // Names from the entry upwards until the record or until the length is spent.
    QByteArray tail;
    const FileObj* o = this;
    for (; o->parent; o = o->parent.get()) {
        tail.prepend('/' + o->nameBytes);
        if (maxLength >= 0 && tail.size() > maxLength)
            break;
    }
    // Without a parent, o is the record and the tail is complete. After the break o still has one,
    // so the path is shortened: record "/r", tail "/aaa/bbb" and maxLength 5 give "/r/…a/bbb".
    if (!o->parent)
        return o->url + QFile::decodeName(tail);
    return (record ? record->url : QString()) + QStringLiteral("/…") +
           QFile::decodeName(tail.right(maxLength));
}
