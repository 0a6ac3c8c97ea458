/*
 * Relays the platform watcher's didMount and didUnmount signals as this object's own signals,
 * wrapping the bare mount point in a map under "NSDevicePath". The object owns the watcher, and
 * its use as connection context ends the relay when it is destroyed.
 */
#include "tools/disk/WatchMountUnmount.h"

#include "platform/DiskManagement.h"
#include "platform/Platform.h"

const char* const MCVolumeMountNotification = "MCVolumeMount";
const char* const MCVolumeUnmountNotification = "MCVolumeUnmount";

namespace {
QVariantMap userInfo(const QString& mountPoint)
{
    return {{QStringLiteral("NSDevicePath"), mountPoint}};
}
} // namespace

WatchMountUnmount::WatchMountUnmount(QObject* parent)
    : QObject(parent), m_watcher(platform::diskManagement().makeMountWatcher())
{
    connect(m_watcher.get(), &platform::MountWatcher::didMount, this,
            [this](const QString& point) { emit MCVolumeMount(userInfo(point)); });
    connect(m_watcher.get(), &platform::MountWatcher::didUnmount, this,
            [this](const QString& point) { emit MCVolumeUnmount(userInfo(point)); });
}

WatchMountUnmount::~WatchMountUnmount() = default;
