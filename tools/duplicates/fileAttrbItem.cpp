#include "tools/duplicates/fileAttrbItem.h"

#include <QFile>

QString fileAttrbItem::path() const
{
    return DupPath::decode(filePathName);
}

QString fileAttrbItem::name() const
{
    return DupPath::decode(fileName());
}

bool fileAttrbItem::isEqual(const fileAttrbItem* a, const fileAttrbItem* otherObject)
{
    return a && otherObject && a->md5 != 0 && otherObject->md5 != 0 && a->md5 == otherObject->md5;
}

namespace DupPath {

QByteArray encode(const QString& path)
{
    return QFile::encodeName(path);
}

QString decode(const QByteArray& path)
{
    return QFile::decodeName(path);
}

QByteArray lastComponent(const QByteArray& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QByteArray extension(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArray() : name.mid(dot + 1);
}

} // namespace DupPath
