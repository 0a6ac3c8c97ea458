#pragma once
// The protected system folders (the product's system-file list) as a removal sees them: an item
// may not be removed when it is one of them or holds one, whatever was checked. Judged by path
// (the listed path as written and with its links resolved) and by identity (device and inode of
// the listed folders and of every folder above them), so neither a link to the chosen folder nor a
// second mount of a system folder hides one.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>

#include <utility>

class ProtectedItems {
public:
    // The system-file list, read afresh.
    ProtectedItems();
    explicit ProtectedItems(const QStringList& paths);

    // itemPath: absolute, with the links of the folders above the item resolved; the item itself
    // is looked at without following it.
    bool guards(const QByteArray& itemPath) const;

    // folder's real path (links resolved) joined with the components below it; folder as given
    // when it cannot be resolved.
    static QByteArray realItemPath(const QByteArray& folder, const QList<QByteArray>& components);

private:
    QList<QByteArray> m_paths;
    QSet<std::pair<quint64, quint64>> m_identities;
};
