#pragma once
// Which copy of a duplicate group is kept: the newest, the oldest, the one with the shortest path
// or the one in a chosen folder. The screen ticks every other copy; the command line links or
// removes them. The choice depends on the copies only, never on the order they are listed in:
// ties go to the shorter path, then to the smaller path bytes.

#include "exec/DuplicateLinker.h"
#include "tools/duplicates/SimpleTreeNode.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class DuplicateKeep {
public:
    enum class Rule { Newest, Oldest, Shortest, InFolder };

    struct Policy {
        Rule rule = Rule::Newest;
        QByteArray folder; // InFolder: absolute, exact bytes, no trailing slash
    };
    // "newest", "oldest", "shortest", "in:DIR" (DIR absolute; the caller makes it so).
    static std::optional<Policy> parse(const QByteArray& text);

    struct Copy {
        QByteArray path;
        qint64 mtimeMs = 0; // modification time; equal for copies whose time is unknown (bundles)
    };
    // Index of the copy kept, -1 when none qualifies (no copy in the folder).
    static qsizetype choose(const Policy& policy, const QList<Copy>& copies);
    // Whether path lies strictly below folder (whole components).
    static bool isBelow(const QByteArray& path, const QByteArray& folder);

    // The copies of a group of the result tree, in its order.
    static QList<Copy> copiesOf(const TreeNode& group);
    // A leaf as the search listed it, for the checks before it is linked or removed.
    static exec::DuplicateLinker::Listed listed(const SimpleNodeData& leaf);
    // A bundle group: its copies are folders.
    static bool isBundleGroup(const SimpleNodeData& group) { return group.extendName == QLatin1String("APP"); }
};
