#pragma once
// Plain removal of one item below a chosen folder, or its move to the trash: no extra rights. The item is reached
// from the folder one component at a time without following links, and a folder is emptied
// through descriptors, so a link (or a folder swapped for a link meanwhile) is removed itself and
// never followed out of the tree. Safe from any thread.

#include <QByteArray>
#include <QList>
#include <QString>

namespace TreeItemRemoval {

// Removes rootPath/components... (a folder with everything in it). Refuses an empty or "/" target
// and components that are empty, "." or ".." or hold a "/". On failure *error says what failed;
// whatever could be removed is gone.
// toTrash: moved to the trash of its own file system instead (exec::FileRemoval::trash), never
// deleted.
bool removeItem(const QByteArray& rootPath, const QList<QByteArray>& components, QString* error,
                bool toTrash = false);

} // namespace TreeItemRemoval
