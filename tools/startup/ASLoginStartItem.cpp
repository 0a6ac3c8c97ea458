/*
 * Turns the platform's login entries into table rows, merging those that share a path, and derives
 * name and kind from the path's last component.
 */
#include "tools/startup/ASLoginStartItem.h"

#include <QHash>

namespace {

QString lastComponent(QString path)
{
    // "/Applications/Foo.app/" gives "Foo.app"; the size check keeps a lone "/" from being
    // chopped, though its last component is still empty.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString ASLoginStartItem::subNameForPath(const QString& path)
{
    const QString last = lastComponent(path);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? last.mid(dot + 1) : QString(); // a leading dot names a hidden file, not a kind
}

QString ASLoginStartItem::displayNameAtPath(const QString& path)
{
    const QString last = lastComponent(path);
    // The 4 is the length of ".app"; a file named just ".app" has no kind and so keeps its name.
    if (subNameForPath(path) == QLatin1String("app"))
        return last.chopped(4);
    return last;
}

QList<ASLoginStartItemPtr> ASLoginStartItem::itemsFromList(const QList<platform::LoginItem>& list)
{
    QList<ASLoginStartItemPtr> rows;
    QHash<QString, ASLoginStartItemPtr> byPath;
    for (const platform::LoginItem& entry : list) {
        if (entry.path.isEmpty())
            continue;
        // Rows are shared pointers, so changes made through byPath show in the returned list.
        if (const ASLoginStartItemPtr row = byPath.value(entry.path)) {
            // One row stands for all entries of its path: on when any is, manageable when any is.
            row->enabled = row->enabled || entry.enabled;
            row->managed = row->managed || entry.managed;
            // The note tells why an entry is off or not manageable, which no longer fits once
            // merging makes the row both.
            if (row->enabled && row->managed)
                row->note.clear();
            continue;
        }
        auto row = ASLoginStartItemPtr::create();
        row->path = entry.path;
        row->image = entry.iconName;
        row->name = entry.name.isEmpty() ? displayNameAtPath(entry.path) : entry.name;
        // Reached for a path such as "/", so that the row is not blank.
        if (row->name.isEmpty())
            row->name = entry.path;
        row->subName = subNameForPath(entry.path);
        row->source = entry.source;
        row->enabled = entry.enabled;
        row->managed = entry.managed;
        row->note = entry.note;
        rows.append(row);
        byPath.insert(row->path, row);
    }
    return rows;
}
