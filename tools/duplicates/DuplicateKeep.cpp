/*
 * Picks the copy of a duplicate group that stays and describes leaves for the checks before
 * linking or removal. parse() reads the policy text, copiesOf() reduces a group to paths and
 * times, and choose() ranks them; its index is also the child's index in the group.
 */
#include "tools/duplicates/DuplicateKeep.h"

std::optional<DuplicateKeep::Policy> DuplicateKeep::parse(const QByteArray& text)
{
    Policy policy;
    if (text == "newest")
        policy.rule = Rule::Newest;
    else if (text == "oldest")
        policy.rule = Rule::Oldest;
    else if (text == "shortest")
        policy.rule = Rule::Shortest;
    else if (text.startsWith("in:") && text.size() > 3) {
        policy.rule = Rule::InFolder;
        policy.folder = text.mid(3);
        // One slash is left so that "in:/" keeps "/" as its folder, while "in:/data//" gives
        // "/data".
        while (policy.folder.size() > 1 && policy.folder.endsWith('/'))
            policy.folder.chop(1);
    } else
        return std::nullopt;
    return policy;
}

bool DuplicateKeep::isBelow(const QByteArray& path, const QByteArray& folder)
{
    if (folder.isEmpty() || path.size() <= folder.size() || !path.startsWith(folder))
        return false;
    // The byte after the prefix must be a slash: "/a/bc" is not below "/a/b", but "/a/b/c" is. The
    // root already ends in one.
    return folder.endsWith('/') || path.at(folder.size()) == '/';
}

qsizetype DuplicateKeep::choose(const Policy& policy, const QList<Copy>& copies)
{
    // True when a is a better copy to keep than b.
    auto better = [&](const Copy& a, const Copy& b) {
        if (policy.rule == Rule::Newest && a.mtimeMs != b.mtimeMs)
            return a.mtimeMs > b.mtimeMs;
        if (policy.rule == Rule::Oldest && a.mtimeMs != b.mtimeMs)
            return a.mtimeMs < b.mtimeMs;
        // Shortest and InFolder are decided from here on, as are equal times.
        if (a.path.size() != b.path.size())
            return a.path.size() < b.path.size();
        return a.path < b.path;
    };
    qsizetype kept = -1;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        if (policy.rule == Rule::InFolder && !isBelow(copies[i].path, policy.folder))
            continue;
        if (kept < 0 || better(copies[i], copies[kept]))
            kept = i;
    }
    return kept;
}

QList<DuplicateKeep::Copy> DuplicateKeep::copiesOf(const TreeNode& group)
{
    QList<Copy> copies;
    for (const TreeNode::Ptr& leaf : group.children()) {
        const SimpleNodeData* d = simpleData(leaf);
        // An unknown time ranks as 0, the epoch, so under Oldest such a copy wins over later ones.
        copies.append({d->rawPath, d->ModificationDate.isValid() ? d->ModificationDate.toMSecsSinceEpoch() : 0});
    }
    return copies;
}

exec::DuplicateLinker::Listed DuplicateKeep::listed(const SimpleNodeData& leaf)
{
    exec::DuplicateLinker::Listed item;
    item.path = leaf.rawPath;
    item.device = leaf.device;
    item.inode = leaf.inode;
    item.size = leaf.fileSize;
    // An unknown time is -1 here, not the 0 used for ranking.
    item.mtimeMs = leaf.ModificationDate.isValid() ? leaf.ModificationDate.toMSecsSinceEpoch() : -1;
    return item;
}
