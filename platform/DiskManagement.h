#pragma once
// What the disk manager needs of the system beyond the `diskutil` command itself: where that
// command is, the file systems a volume can be formatted with, and notifications when a volume is
// mounted or unmounted. The default is the Mac's: "/usr/sbin/diskutil", the four types, no
// notifications. The flavour installs its own (setDiskManagement) when it is made; tests install
// fakes. Any thread may call; watchers belong to the thread that made them.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {

// Emits didMount / didUnmount with the mount point, on the thread that created it.
class MountWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void didMount(const QString& mountPoint);
    void didUnmount(const QString& mountPoint);
};

struct FormatType {
    QString shownText;      // in the format dialog's list
    QString filesystemName; // given to `diskutil eraseVolume`
};

class DiskManagement {
public:
    virtual ~DiskManagement() = default;
    // The `diskutil` program: found on the command path, else the system's own.
    virtual QString diskutilProgram() const;
    // The format dialog's list, in order.
    virtual QList<FormatType> formatTypes() const;
    // A new watcher, owned by the caller (never null).
    virtual std::unique_ptr<MountWatcher> makeMountWatcher() const;
};

// The installed one; the Mac's until another is installed. Install before work threads start.
DiskManagement& diskManagement();
void setDiskManagement(std::unique_ptr<DiskManagement> diskManagement);

} // namespace platform
