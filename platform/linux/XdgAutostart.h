#pragma once

#include "platform/LoginItems.h"

namespace platform {

// The login items of a freedesktop session: the *.desktop entries of the user's autostart folder
// ($XDG_CONFIG_HOME/autostart) and of every $XDG_CONFIG_DIRS/autostart, a user entry hiding the
// system entry of the same file name. Ordered by file name. Folders are found afresh on every call.
//
// An entry resolves to the program its Exec line starts (the first word, unquoted, looked up in
// PATH; for "xdg-open ARG" the opened ARG), or to its own desktop file when that cannot be resolved
// or the entry is malformed. Removing a user entry deletes its file; a system entry is switched
// off by a user entry of the same name with Hidden=true, the system file is never touched. Entries
// for other desktops (OnlyShowIn/NotShowIn) are listed with a note and left alone. Files are only
// ever written or deleted inside the user's autostart folder, reached without following a link;
// writes are atomic (a temporary file renamed in place).
class XdgAutostart : public LoginItems {
public:
    QList<LoginItem> snapshot() const override;
    // An executable is started by its path; a desktop entry is copied; anything else is opened
    // with xdg-open. Nothing is written when an active entry already opens path.
    bool insertItem(const QString& path) override;
    int removeItemsWithPath(const QString& path) override;
    // The first applications folder of $XDG_DATA_DIRS.
    QString applicationsFolder() const override;
    // Watches the autostart folders, their entries, and where a missing folder would appear.
    std::unique_ptr<LoginItemsObserver> addObserver() override;

    // The user's autostart folder, then the system's, most important first.
    static QStringList autostartFolders();
};

} // namespace platform
