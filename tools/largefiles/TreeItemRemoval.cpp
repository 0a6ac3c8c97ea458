/*
 * Removes one item below a folder, either through the trash or by deleting the tree, and turns the
 * outcome into a bool and a message. The joined path serves the trash and the messages, while
 * deletion gets the components separately.
 */
#include "tools/largefiles/TreeItemRemoval.h"

#include "exec/FileRemoval.h"
#include "platform/SafeTree.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace TreeItemRemoval {

bool removeItem(const QByteArray& rootPath, const QList<QByteArray>& components, QString* error, bool toTrash)
{
    QByteArray target = rootPath;
    std::vector<std::string> names;
    for (const QByteArray& c : components) {
        target += (target.endsWith('/') ? "" : "/") + c;
        names.emplace_back(c.constData(), size_t(c.size()));
    }
    const QString shown = QFile::decodeName(target);
    // Checked before either route, because without components the target would be the chosen
    // folder itself.
    if (components.isEmpty()) {
        *error = QStringLiteral("refused to remove \"%1\"").arg(shown);
        return false;
    }
    if (toTrash)
        return exec::FileRemoval::trash(rootPath, target, error) == exec::FileRemoval::Result::Removed;
    const platform::SafeTree::Outcome outcome =
        platform::SafeTree::removeTree(std::string(rootPath.constData(), size_t(rootPath.size())), names);
    if (outcome.ok() && outcome.chosenMissing) {
        // Gone before we came: the caller logs it and drops it from its list.
        *error = shown + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    if (outcome.ok() && outcome.chosenRemoved)
        return true;
    // The first issue decides the wording: a refusal gets the fixed message, anything else the
    // error text of the outcome. error is written without a null check, so callers must pass one.
    if (!outcome.issues.empty() && outcome.issues.front().problem == platform::SafeTree::Problem::Refused)
        *error = QStringLiteral("refused to remove \"%1\"").arg(shown);
    else
        *error = QFile::decodeName(QByteArray::fromStdString(outcome.firstError()));
    return false;
}

} // namespace TreeItemRemoval
