#pragma once
// The user's choice to keep removed items in the trash instead of deleting them (the duplicate
// finder, the large-file finder and the uninstaller's files; never the shredder or the cleaners).
// Off by default. Kept in the app's settings; read it on the UI thread when a removal starts and
// hand the answer to the worker.

#include <QString>

class TrashPreference {
public:
    static QString key() { return QStringLiteral("MoveRemovedItemsToTrash"); }
    static bool isOn();
    static void setOn(bool on);
};
