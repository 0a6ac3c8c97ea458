#include "tools/duplicates/DuplicateRemover.h"

#include "platform/RemoveTree.h"

#include <sys/stat.h>

namespace DuplicateRemover {

bool removePath(const QByteArray& path)
{
    QByteArray clean = path;
    while (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    struct stat st;
    if (clean.isEmpty() || lstat(clean.constData(), &st) != 0)
        return false; // nothing there to remove: not reported as a removal
    std::string error;
    return platform::removeTree(clean.toStdString(), false, &error);
}

} // namespace DuplicateRemover
