/*
 * Builds fixture files, links and scripts, and measures what they occupy on the disk. The helpers
 * that create something make the parent folders first, so a test can name a deep path straight
 * away. Sized files and scripts go through writeFile(); the link and size helpers call the system
 * directly with the encoded file name.
 */
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace TestEnv {

QString home() { return qEnvironmentVariable("HOME"); }

QString writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

QString writeSizedFile(const QString& path, qint64 size) { return writeFile(path, QByteArray(size, 'x')); }

QString writeSparseFile(const QString& path, qint64 size, const QList<qint64>& dataAt)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Growing the empty file by resize() writes no data, which leaves a hole where the file system
    // supports it. A failure returns an empty path.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return QString();
    for (qint64 at : dataAt) {
        // Offsets 0 and 536870912 in a 1 GiB file write 8192 bytes in total. An offset less than
        // 4096 from the end would make the file longer than size.
        f.seek(at);
        f.write(QByteArray(4096, 'd'));
    }
    return path;
}

bool hardLink(const QString& path, const QString& linkPath)
{
    QDir().mkpath(QFileInfo(linkPath).absolutePath());
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(linkPath).constData()) == 0;
}

quint64 diskBytes(const QString& path)
{
    struct stat st;
    // st_blocks counts units of 512 bytes whatever the file system's own block size: a 10-byte
    // file in one 4 KiB block has 8 of them, giving 4096. An entry that cannot be read gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_blocks) * 512 : 0;
}

bool symlink(const QString& target, const QString& linkPath)
{
    QDir().mkpath(QFileInfo(linkPath).absolutePath());
    // The target is stored as given and need not exist; a relative one is resolved from the link's
    // folder.
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()) == 0;
}

QString writeScript(const QString& dir, const QString& name, const QByteArray& body)
{
    const QString path = QDir(dir).filePath(name);
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return path;
}

} // namespace TestEnv
