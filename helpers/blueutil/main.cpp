// blueutil: Bluetooth power for the quick actions.
//
//   blueutil -p        prints the power state: 1 (on) or 0 (off)
//   blueutil -p 1|0    switches the power on or off
//
// Through BlueZ's first adapter (org.bluez.Adapter1 "Powered" on the system bus), or the kernel's
// rfkill switch when BlueZ or its adapter is missing. Exit status 0 on success, 1 on failure
// (one line on standard error), 2 on bad arguments.

#include "platform/linux/BluezAdapter.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

namespace bluez = platform::bluez;

namespace {

int usage()
{
    std::fputs("usage: blueutil -p [1|0]\n", stderr);
    return 2;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "blueutil: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QString rfkillRoot()
{
    return qEnvironmentVariable("BRINDLE_RFKILL_ROOT", QStringLiteral("/sys/class/rfkill"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2 || args.first() != QLatin1String("-p"))
        return usage();
    const QDBusConnection bus = QDBusConnection::systemBus();
    const QString adapter = bluez::adapterPath(bus);

    if (args.size() == 1) {
        const std::optional<bool> on =
            adapter.isEmpty() ? bluez::rfkillPowered(rfkillRoot()) : bluez::powered(bus, adapter);
        if (!on)
            return fail(QStringLiteral("no Bluetooth adapter"));
        std::puts(*on ? "1" : "0");
        return 0;
    }

    const QString value = args.at(1);
    bool on;
    if (value == QLatin1String("1") || value == QLatin1String("on"))
        on = true;
    else if (value == QLatin1String("0") || value == QLatin1String("off"))
        on = false;
    else
        return usage();
    if (!adapter.isEmpty()) {
        const QString error = bluez::setPowered(bus, adapter, on);
        return error.isEmpty() ? 0 : fail(error);
    }
    if (!bluez::rfkillPowered(rfkillRoot()))
        return fail(QStringLiteral("no Bluetooth adapter"));
    const QString error = bluez::setRfkillPowered(on);
    return error.isEmpty() ? 0 : fail(error);
}
