#pragma once
// What dpkg knows about installed packages, read from its status file (the admin folder's
// "status"): version, installed size, priority, essential flag and dependencies; and which packages
// the desktop session needs. Reading is a plain file parse; ownership of files is asked of
// dpkg-query. Any thread.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace platform {

class CommandPath;

struct DpkgPackage {
    QString version;
    qint64 installedKiB = -1; // "Installed-Size", in KiB; -1 when absent
    QString priority;
    bool essential = false;
    QStringList depends; // package names of Depends and Pre-Depends (alternatives all kept)
};

class DpkgDatabase {
public:
    // Installed packages of the status file in adminDir ("/var/lib/dpkg"); empty when unreadable.
    static DpkgDatabase read(const QString& adminDir);
    static DpkgDatabase parse(const QByteArray& status);

    const DpkgPackage* package(const QString& name) const;
    qsizetype size() const { return m_packages.size(); }

    // Required or important priority, essential, or needed by the desktop session.
    bool isSystemPackage(const QString& name) const;
    // The installed session components and everything they depend on.
    const QSet<QString>& sessionPackages() const { return m_session; }

    // The packages that own each path (a path no package owns is absent), through one
    // "dpkg-query --admindir DIR -S -- PATH..." run. Paths are passed as exact patterns.
    static QHash<QString, QStringList> owners(const CommandPath& commands, const QString& adminDir,
                                              const QStringList& paths);
    // Parses dpkg-query -S output lines ("pkg1, pkg2:arch: /path").
    static QHash<QString, QStringList> parseOwners(const QByteArray& output);

private:
    void computeSession();

    QHash<QString, DpkgPackage> m_packages;
    QSet<QString> m_session;
};

} // namespace platform
