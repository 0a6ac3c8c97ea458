#pragma once
// The uninstaller's inventory on Linux, found the way the desktop finds it:
// - applications: the visible desktop entries of the XDG data folders (the user's first, one row
//   per desktop-file id), each tied to what installed it: a Debian package (the entry's owner in
//   the dpkg database), a Flatpak (system or user installation), a Snap, or a file the user placed
//   (an AppImage, a folder under ~/Applications or /opt). Packages of priority required or
//   important, essential ones and everything the desktop session needs are never listed;
// - widgets: GNOME Shell extensions and Plasma widgets the user installed;
// - plug-ins: the per-user plug-in folders (docs/uninstaller.md has the lists);
// - related files: the user's XDG folders, ~/.var/app, ~/snap, the autostart folder;
// - removal: Debian packages through PackageKit when its service is on the system bus, otherwise
//   by "pkexec apt-get remove --yes -- PKG" (after an "apt-get -s" simulation either way), Flatpaks
//   by "flatpak uninstall --noninteractive", Snaps by "snap remove".
// Commands run as argument vectors found through the platform's command path; nothing reaches a
// shell.

#include "platform/AppInventory.h"

namespace platform {

class Platform;

class LinuxAppInventory : public AppInventory {
public:
    // The system folders read; tests and benchmarks point them at fixtures.
    struct Roots {
        QStringList dataDirs; // XDG_DATA_DIRS (default /usr/local/share:/usr/share)
        QString dpkgAdminDir = QStringLiteral("/var/lib/dpkg");
        QString flatpakSystem = QStringLiteral("/var/lib/flatpak");
        QString snapd = QStringLiteral("/var/lib/snapd");
        QString snapMount = QStringLiteral("/snap");
        QStringList placedSystemFolders{QStringLiteral("/opt")};
        // Where PackageKit is asked: the machine's system bus when the address is empty; fixtures
        // leave PackageKit out unless they give a bus of their own.
        bool packageKit = true;
        QString systemBusAddress;
        static Roots fromEnvironment();
        // Every system folder below root (a fixture): root/usr/share, root/var/lib/dpkg, ...
        static Roots below(const QString& root);
    };

    explicit LinuxAppInventory(const Platform& platform, Roots roots = Roots::fromEnvironment());

    QStringList segmentPaths(int segment) const override;
    void walk(int segment, const QString& folder, WalkState& state, const Found& found) const override;
    InstalledItem describe(const QString& path) const override;
    quint64 sizeOf(const InstalledItem& item) const override;
    QStringList relatedFolders(RelatedKind kind) const override;
    QList<QPair<QString, QString>> extraRelatedSearches(const InstalledItem& item) const override;
    QStringList protectedFolders() const override;
    QStringList removalTakesAlso(const InstalledItem& item, bool* ok) const override;
    bool removeWithInstaller(const InstalledItem& item, QString* error) const override;

    // The packages "apt-get -s remove" would remove ("Remv NAME ..." lines).
    static QStringList parseSimulation(const QByteArray& output);

private:
    struct Cache;
    Cache& cacheOf(WalkState& state) const;
    QString dataHome() const;
    QStringList applicationFolders() const;
    QStringList placedFolders() const;
    void walkEntries(const QString& folder, WalkState& state, const Found& found) const;
    void walkPlaced(const QString& folder, WalkState& state, const Found& found) const;
    void walkAddOns(int segment, const QString& folder, const Found& found) const;
    int run(const QStringList& argv, QByteArray* output, QString* error) const;

    const Platform& m_platform;
    Roots m_roots;
};

} // namespace platform
