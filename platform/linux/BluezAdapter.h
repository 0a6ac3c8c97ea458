#pragma once
// Bluetooth power on Linux: BlueZ's first adapter (org.bluez.Adapter1 "Powered" on the system
// bus) and the kernel's rfkill switch for machines without BlueZ. Shared by the switches and the
// blueutil helper. Blocking D-Bus calls with a time-out; callable from any thread.

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace platform::bluez {

// The object path of the first adapter, empty when BlueZ or an adapter is missing.
QString adapterPath(const QDBusConnection& systemBus);
std::optional<bool> powered(const QDBusConnection& systemBus, const QString& path);
// Empty on success, else the error.
QString setPowered(const QDBusConnection& systemBus, const QString& path, bool on);

// The Bluetooth rfkill switch below root (/sys/class/rfkill): on when neither soft- nor
// hard-blocked; none when there is no Bluetooth switch.
std::optional<bool> rfkillPowered(const QString& root = QStringLiteral("/sys/class/rfkill"));
// Soft-blocks or unblocks every Bluetooth radio through /dev/rfkill. Empty on success, else the error.
QString setRfkillPowered(bool on);

} // namespace platform::bluez
