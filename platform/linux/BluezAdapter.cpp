/*
 * Reads and switches Bluetooth power over two independent routes: blocking calls to BlueZ on the
 * system bus, and the kernel's rfkill switches. On the bus route adapterPath finds the object path
 * that powered and setPowered then take; the rfkill route needs no path, reading from a sysfs
 * folder and writing to the device node. The readers give nullopt when there is no answer, so that
 * unknown stays distinct from off. No state is kept between calls.
 */
#include "platform/linux/BluezAdapter.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/rfkill.h>
#include <unistd.h>

namespace platform::bluez {
namespace {

const QString kBluez = QStringLiteral("org.bluez");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPowered = QStringLiteral("Powered");
constexpr int kTimeoutMs = 5000;

} // namespace

std::optional<bool> powered(const QDBusConnection& systemBus, const QString& path)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kBluez, path, kProperties, QStringLiteral("Get"));
    get << kAdapter << kPowered;
    const QDBusMessage reply = QDBusConnection(systemBus).call(get, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant v = reply.arguments().constFirst();
    // Get hands its value back wrapped in a D-Bus variant; the wrapping is peeled off first so
    // that toBool sees the property itself.
    while (v.userType() == qMetaTypeId<QDBusVariant>())
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v.toBool();
}

QString adapterPath(const QDBusConnection& systemBus)
{
    if (!systemBus.isConnected())
        return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kBluez, QStringLiteral("/org/bluez"), QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    const QDBusReply<QString> xml = QDBusConnection(systemBus).call(call, QDBus::Block, kTimeoutMs);
    if (!xml.isValid())
        return {};
    QXmlStreamReader reader(xml.value());
    if (!reader.readNextStartElement())
        return {};
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("node")) {
            const QString path =
                QStringLiteral("/org/bluez/") + reader.attributes().value(QStringLiteral("name")).toString();
            // This tests whether there is an answer, not what it is: an adapter that is switched
            // off still counts, while a node without a Powered property is passed over.
            if (powered(systemBus, path))
                return path;
        }
        // Without this the next read would descend into this child, or meet its end and stop the
        // loop before its siblings.
        reader.skipCurrentElement();
    }
    return {};
}

QString setPowered(const QDBusConnection& systemBus, const QString& path, bool on)
{
    QDBusMessage set = QDBusMessage::createMethodCall(kBluez, path, kProperties, QStringLiteral("Set"));
    // Set takes its value as a variant; a bare bool would give the call the wrong signature.
    set << kAdapter << kPowered << QVariant::fromValue(QDBusVariant(on));
    const QDBusMessage reply = QDBusConnection(systemBus).call(set, QDBus::Block, kTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorMessage();
}

std::optional<bool> rfkillPowered(const QString& root)
{
    for (const QString& entry : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto read = [&](const char* file) {
            QFile f(root + QLatin1Char('/') + entry + QLatin1Char('/') + QLatin1String(file));
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
        };
        // The first Bluetooth entry by name decides. An unreadable state file reads as empty,
        // which is not "0", and so counts as blocked.
        if (read("type") == QLatin1String("bluetooth"))
            return read("soft") == QLatin1String("0") && read("hard") == QLatin1String("0");
    }
    return std::nullopt;
}

QString setRfkillPowered(bool on)
{
    const int fd = ::open("/dev/rfkill", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("/dev/rfkill: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    rfkill_event event{};
    event.type = RFKILL_TYPE_BLUETOOTH;
    event.op = RFKILL_OP_CHANGE_ALL;
    event.soft = on ? 0 : 1;
    const ssize_t n = ::write(fd, &event, sizeof event);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (n < 0)
        return QStringLiteral("/dev/rfkill: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    return {};
}

} // namespace platform::bluez
