#pragma once
// What software is installed and how it goes away: the folders each segment of the uninstaller
// walks (applications, widgets, plug-ins), the walk of one folder, what a path is (name,
// identifier, version), where an application leaves its files, and the removal of what an
// installer put there. Each flavour has its own: macos/ walks bundles below the system root,
// linux/ reads desktop entries and asks dpkg, Flatpak and Snap. Stateless apart from the scan
// state a caller passes in; safe to call from any thread.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

// Who put an item on the disk, and so who takes it away.
enum class Installer {
    None,        // files only: removed through the removal service
    Deb,         // a Debian package (package = its name)
    Flatpak,     // a system-wide Flatpak (package = the application id)
    FlatpakUser, // a Flatpak of the user's own installation
    Snap,        // a Snap (package = the snap's name)
};

QString installerKind(Installer installer); // "bundle", "deb", "flatpak", "flatpak-user", "snap"

// One application, widget, plug-in or related file as the platform sees it.
struct InstalledItem {
    QString path;     // what the row stands for: a bundle, a placed file or folder, a desktop entry
    QString name;     // the name shown to users; empty: the path's last component
    QString bundleID; // identifier; empty when absent
    QString version;  // empty when absent
    QString nameKey;  // the name the related-file search uses (empty: none)
    QString iconName; // a theme icon name or an image file; empty: the file's own icon
    Installer installer = Installer::None;
    QString package;        // the installer's name for it
    qint64 knownBytes = -1; // the size the installer reports; -1: measured on disk
    QStringList sizePaths;  // what is measured when the size is not known (empty: path)
    bool isSystem = false;  // an application the system needs: never listed as an application
};

// What the folder walks of one scan share (which desktop-file ids earlier folders gave, caches of
// the package databases). Made afresh per scan by the caller.
struct WalkState {
    QSet<QString> seenIds;
    QSet<QString> claimedPaths;
    std::shared_ptr<void> cache; // the flavour's own
};

// The kinds of place an application leaves files in, searched in this order.
enum class RelatedKind { Preferences, Caches, Logs, SavedState, AppSupport, Downloads, GrowlTickets };

class AppInventory {
public:
    virtual ~AppInventory() = default;

    // The folders of segment 0 (applications), 1 (widgets) or 2 (plug-ins), in walking order.
    virtual QStringList segmentPaths(int segment) const = 0;
    // Walks one folder of a segment, handing over each item as it is found.
    using Found = std::function<void(const InstalledItem&)>;
    virtual void walk(int segment, const QString& folder, WalkState& state, const Found& found) const = 0;
    // What the item at a path is (name, identifier, version, name key); no installer asked.
    virtual InstalledItem describe(const QString& path) const = 0;
    // The bytes an item takes: what the installer reports, else the tree sizes of its paths.
    virtual quint64 sizeOf(const InstalledItem& item) const;

    // The folders of one kind of related-file location, user domain first.
    virtual QStringList relatedFolders(RelatedKind kind) const = 0;
    // Searches of this platform after the seven kinds: (folder, key) pairs, in order.
    virtual QList<QPair<QString, QString>> extraRelatedSearches(const InstalledItem&) const { return {}; }
    // Folders that are never removed themselves, whatever a search matched (home, base folders).
    virtual QStringList protectedFolders() const = 0;

    // The other packages the installer would take away with this item (its simulation); empty
    // when none, or when the item is not an installer's. Sets *ok false when it could not tell.
    virtual QStringList removalTakesAlso(const InstalledItem& item, bool* ok) const;
    // Removes the item through its installer; true when it is gone. *error says why not.
    virtual bool removeWithInstaller(const InstalledItem& item, QString* error) const;
};

} // namespace platform
