// Stand-ins for the desktop's D-Bus services on a private bus, for the switch tests:
//   org.freedesktop.ScreenSaver  Inhibit / UnInhibit / SetActive   (with --screensaver)
//   org.bluez /org/bluez/hci0    org.bluez.Adapter1 "Powered"     (with --bluez)
//   org.freedesktop.portal.Desktop  Settings.Read of the appearance's color-scheme, answered
//                                from GSettings as the desktop's portal does (with --portal)
//   org.brindle.FakeLog /log     Calls(): every call received, in order
// Connects to DBUS_SESSION_BUS_ADDRESS, prints "ready" once every name is owned, and runs until
// it is killed.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSet>
#include <QStringList>

#include <cstdio>

namespace {
// The one log shared by the service classes. Their handlers run in turn on the main event loop, so
// entries stand in the order handled and need no lock.
QStringList g_calls;
}

// Q_CLASSINFO sets the interface name callers must use; without it Qt would derive one from the
// class name. Registering with ExportAllSlots makes the public slots the methods of that
// interface.
class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        // Cookies count up from 1, so the first Inhibit returns 1 and the next 2.
        const uint cookie = m_next++;
        m_held.insert(cookie);
        g_calls << QStringLiteral("Inhibit %1 %2 -> %3").arg(application, reason).arg(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        // remove() tells whether the cookie was held, so releasing cookie 1 twice logs "UnInhibit
        // 1" and then "UnInhibit 1 (not held)".
        g_calls
            << QStringLiteral("UnInhibit %1%2").arg(cookie).arg(m_held.remove(cookie) ? "" : " (not held)");
    }
    bool SetActive(bool on)
    {
        g_calls << QStringLiteral("SetActive %1").arg(on ? "true" : "false");
        return true;
    }

private:
    uint m_next = 1;
    QSet<uint> m_held;
};

// Qt serves the standard property calls for an exported object, so a remote Set of Powered arrives
// in setPowered(). The adapter starts powered.
class Adapter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Adapter1")
    Q_PROPERTY(bool Powered READ powered WRITE setPowered)
public:
    bool powered() const { return m_powered; }
    void setPowered(bool on)
    {
        g_calls << QStringLiteral("Powered %1").arg(on ? "true" : "false");
        // The write is already logged here, so setting the current value again shows in the log
        // but sends no signal.
        if (on == m_powered)
            return;
        m_powered = on;
        // Qt does not announce property changes by itself, so the standard signal is built by
        // hand: the interface, a map of the changed values, and an empty list of properties that
        // changed without a value.
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/bluez/hci0"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.bluez.Adapter1") << QVariantMap{{QStringLiteral("Powered"), on}}
                << QStringList();
        QDBusConnection::sessionBus().send(changed);
    }

private:
    bool m_powered = true;
};

class Portal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public slots:
    // The arguments are only logged; the answer is the color-scheme whatever was asked for.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        g_calls << QStringLiteral("Read %1 %2").arg(nameSpace, key);
        QProcess gsettings;
        gsettings.start(QStringLiteral("gsettings"),
                        {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("color-scheme")});
        // Blocks the event loop until gsettings ends, so no other call is handled meanwhile.
        gsettings.waitForFinished(-1);
        const QByteArray scheme = gsettings.readAllStandardOutput().trimmed();
        // gsettings prints a string with its single quotes, so the comparison includes them. Dark
        // gives 1, light 2, and anything else 0, including the empty output of a command that did
        // not start.
        const uint value = scheme == "'prefer-dark'" ? 1 : scheme == "'prefer-light'" ? 2 : 0;
        // The portal's Read returns a variant inside a variant. The inner QDBusVariant here
        // supplies the second layer, and a client that unwraps twice reaches the number.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};

class FakeLog : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brindle.FakeLog")
public slots:
    // Asking for the log adds no entry to it.
    QStringList Calls() { return g_calls; }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 1;
    // The bus does not own registered objects, so they live in main() until the event loop ends.
    // All four exist whatever the flags; the flags decide which are registered.
    ScreenSaver screenSaver;
    Adapter adapter;
    Portal portal;
    FakeLog log;
    // Each object is registered before its service name is claimed, so a client that sees the name
    // finds the object behind it.
    bus.registerObject(QStringLiteral("/log"), &log, QDBusConnection::ExportAllSlots);
    // Failing to get a name ends the program before "ready" is printed, which the starting process
    // sees as output that ends without that line.
    if (!bus.registerService(QStringLiteral("org.brindle.FakeLog")))
        return 1;
    if (args.contains(QStringLiteral("--screensaver"))) {
        bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                           QDBusConnection::ExportAllSlots);
        if (!bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
            return 1;
    }
    if (args.contains(QStringLiteral("--bluez"))) {
        // Only the properties are exported, as the adapter has no methods of its own to offer.
        bus.registerObject(QStringLiteral("/org/bluez/hci0"), &adapter, QDBusConnection::ExportAllProperties);
        if (!bus.registerService(QStringLiteral("org.bluez")))
            return 1;
    }
    if (args.contains(QStringLiteral("--portal"))) {
        bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                           QDBusConnection::ExportAllSlots);
        if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
            return 1;
    }
    std::puts("ready");
    // Output to a pipe is buffered, so without the flush the line would stay in this process while
    // exec() runs and the starter would wait in vain.
    std::fflush(stdout);
    return app.exec();
}

#include "FakeDesktopServices.moc"
