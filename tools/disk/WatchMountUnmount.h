#pragma once
// Passes the system's mount and unmount notifications on as "MCVolumeMount" and
// "MCVolumeUnmount", with the mounted path as user info ("NSDevicePath"). Lives as long as the
// disk manager; UI thread.

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace platform {
class MountWatcher;
}

extern const char* const MCVolumeMountNotification;   // "MCVolumeMount"
extern const char* const MCVolumeUnmountNotification; // "MCVolumeUnmount"

class WatchMountUnmount : public QObject {
    Q_OBJECT
public:
    explicit WatchMountUnmount(QObject* parent = nullptr);
    ~WatchMountUnmount() override;

    platform::MountWatcher* watcher() const { return m_watcher.get(); }

signals:
    void MCVolumeMount(const QVariantMap& userInfo);
    void MCVolumeUnmount(const QVariantMap& userInfo);

private:
    std::unique_ptr<platform::MountWatcher> m_watcher;
};
