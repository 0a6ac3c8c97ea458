#pragma once
// The junk locations of a Linux desktop: rotated system logs and crash reports, the XDG cache and
// the caches the same applications keep here, temporary mail attachments, the freedesktop trash
// of the home and of every mounted volume. There is no Xcode here: category 4 stays empty.
// docs/junk-locations.md lists the table.

#include "platform/JunkLocations.h"

namespace platform {

class LinuxJunkLocations : public JunkLocations {
public:
    // systemRoot prefixes the system folders (/var/log, /var/crash, ..., the temporary folder);
    // empty for the running system. mountInfo is the mount table in /proc/self/mountinfo form.
    explicit LinuxJunkLocations(QString systemRoot = QString(),
                                QString mountInfo = QStringLiteral("/proc/self/mountinfo"));

    // A name logrotate (or a program rotating its own logs) gives to an old log: "x.1", "x.2.gz",
    // "x.old", "x-20240101", any compressed file. Live logs never carry such a name.
    static bool isRotatedLogName(const QByteArray& name);
    // The temporary folder the user's programs write to: $TMPDIR when it is absolute, else /tmp.
    static QString userTempFolder();
    // The mount points of the table, exact bytes, in table order, each once.
    static QList<QByteArray> mountPoints(const QString& mountInfo);

protected:
    void systemJunk(QList<JunkLocation>& array) const override;
    void applicationJunk(QList<JunkLocation>& array) const override;
    void mailAttachments(QList<JunkLocation>& array) const override;
    void trashPaths(QList<JunkLocation>& array) const override; // Xcode: none

private:
    QString system(const QString& path) const { return m_systemRoot + path; }
    QString home() const;
    QString xdg(const char* variable, const char* fallback) const;

    QString m_systemRoot;
    QString m_mountInfo;
};

} // namespace platform
