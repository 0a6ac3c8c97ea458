#pragma once
// Mount and unmount notifications from the kernel's mount table: /proc/self/mountinfo signals a
// change with POLLPRI, then the table is read again and compared by mount point. Only volumes
// count: mounts of a device (/dev/...), never tmpfs, proc, overlays or network shares.

#include "platform/DiskManagement.h"

#include <QSet>

class QSocketNotifier;

namespace platform {

class MountInfoWatcher : public MountWatcher {
    Q_OBJECT
public:
    // table: the mount table to watch (the process's own by default).
    explicit MountInfoWatcher(QString table = QStringLiteral("/proc/self/mountinfo"),
                              QObject* parent = nullptr);
    ~MountInfoWatcher() override;

    // Reads the table again and announces what was mounted and unmounted since the last read.
    void tableChanged();

    // The mount points of a mountinfo text whose source is a device, with octal escapes decoded.
    static QSet<QString> mountPoints(const QByteArray& mountinfo);

private:
    QByteArray readTable() const;

    QString m_table;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QSet<QString> m_mounted;
};

} // namespace platform
