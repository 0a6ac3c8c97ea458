#include "tools/largefiles/TreeItemRemoval.h"

#include "platform/SafeTree.h"

#include <QFile>

#include <string>
#include <vector>

namespace TreeItemRemoval {

bool removeItem(const QByteArray& rootPath, const QList<QByteArray>& components, QString* error)
{
    std::vector<std::string> names;
    names.reserve(size_t(components.size()));
    for (const QByteArray& c : components)
        names.emplace_back(c.constData(), size_t(c.size()));
    if (components.isEmpty()) {
        *error = QStringLiteral("refused to remove \"%1\"").arg(QFile::decodeName(rootPath));
        return false;
    }
    const std::string root(rootPath.constData(), size_t(rootPath.size()));
    const platform::SafeTree::Outcome outcome = platform::SafeTree::removeTree(root, names);
    if (outcome.ok() && outcome.chosenRemoved)
        return true;
    const std::string first = outcome.issues.empty() ? root + ": not removed" : outcome.firstError();
    const bool refused =
        !outcome.issues.empty() && outcome.issues.front().problem == platform::SafeTree::Problem::Refused;
    *error = refused ? QStringLiteral("refused to remove \"%1\"")
                           .arg(QFile::decodeName(QByteArray::fromStdString(first)))
                     : QFile::decodeName(QByteArray::fromStdString(first));
    return false;
}

} // namespace TreeItemRemoval
