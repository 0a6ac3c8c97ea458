#include "DupFixture.h"

#include "tests/support/TestEnv.h"

#include <QFile>
#include <QRandomGenerator>

namespace DupFixture {

QString put(const QString& root, const QString& relative, const QByteArray& content)
{
    return TestEnv::writeFile(root + QLatin1Char('/') + relative, content);
}

QByteArray bytes(qint64 size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char(rng.bounded(256));
    return out;
}

void walk(const QString& root, getFileList::FileList& files, QList<QByteArray>& bundles)
{
    getFileList walker;
    walker.m_bSearchHiddenFile = true;
    walker.m_bSearchSystemDirectory = true;
    walker.getListAtPath(root, files, bundles, 0);
}

QList<QByteArray> walkOrder(const QString& root)
{
    getFileList::FileList files;
    QList<QByteArray> bundles;
    walk(root, files, bundles);
    QList<QByteArray> paths;
    for (const auto& f : files)
        paths << f->filePathName;
    return paths;
}

QByteArray enc(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace DupFixture
