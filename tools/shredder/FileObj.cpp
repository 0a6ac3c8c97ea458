#include "tools/shredder/FileObj.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

std::shared_ptr<FileObj> FileObj::fileObjWithPath(const QString& path, bool listRecord)
{
    auto obj = std::make_shared<FileObj>();
    obj->url = path;
    obj->name = QFileInfo(path).fileName();
    struct stat st;
    const bool exists = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    obj->isDir = exists && S_ISDIR(st.st_mode);
    const QString suffix = QFileInfo(obj->name).suffix();
    if (obj->isDir && suffix != QLatin1String("app")) {
        obj->type = QStringLiteral("Folder");
        obj->size = listRecord ? 0 : quint64(st.st_size);
    } else {
        obj->type = suffix;
        obj->size = exists ? quint64(st.st_size) : 0;
    }
    return obj;
}
