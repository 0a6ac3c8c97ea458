// PackageKit on a private bus, for the removal tests:
//   org.freedesktop.PackageKit /org/freedesktop/PackageKit  CreateTransaction
//   its transactions: SetHints, Resolve (every name is installed as "NAME;1.0;amd64;installed:debian"),
//   RemovePackages (succeeds; with --fail it reports an ErrorCode and a failed Finished)
//   org.brindle.FakeLog /log  Calls(): every Resolve and RemovePackages received, in order
// Connects to DBUS_SESSION_BUS_ADDRESS, prints "ready" once every name is owned, and runs until
// it is killed.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {
// Shared by each transaction and read back through FakeLog. Calls arrive on the one event loop, so
// their order is kept without a lock.
QStringList g_calls;
// Set in main before the loop starts and not changed after that.
bool g_fail = false;
const QString kTransaction = QStringLiteral("org.freedesktop.PackageKit.Transaction");
} // namespace

class Transaction : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Transaction")
public:
    explicit Transaction(const QString& path, QObject* parent) : QObject(parent), m_path(path) {}

public slots:
    // Accepted so that the caller's first step succeeds, but left out of the recorded calls.
    void SetHints(const QStringList&) {}
    void Resolve(qulonglong filter, const QStringList& names)
    {
        g_calls << QStringLiteral("Resolve %1 %2").arg(filter).arg(names.join(QLatin1Char(' ')));
        // Signals follow the method's reply, as PackageKit's do.
        QTimer::singleShot(0, this, [this, names] {
            // The name "gedit" comes back as "gedit;1.0;amd64;installed:debian", and the caller is
            // expected to pass that id on to RemovePackages.
            for (const QString& name : names)
                emitSignal(
                    QStringLiteral("Package"),
                    {1u, name + QStringLiteral(";1.0;amd64;installed:debian"), QStringLiteral("summary")});
            emitSignal(QStringLiteral("Finished"), {1u, 5u});
        });
    }
    void RemovePackages(qulonglong flags, const QStringList& ids, bool allowDeps, bool autoremove)
    {
        g_calls << QStringLiteral("RemovePackages %1 %2 %3 %4")
                       .arg(flags)
                       .arg(ids.join(QLatin1Char(' ')))
                       .arg(allowDeps ? "true" : "false")
                       .arg(autoremove ? "true" : "false");
        QTimer::singleShot(0, this, [this] {
            // A refusal is two signals: the ErrorCode with its text must go out before the
            // Finished that ends the transaction.
            if (g_fail)
                emitSignal(QStringLiteral("ErrorCode"), {4u, QStringLiteral("fake: removal refused")});
            emitSignal(QStringLiteral("Finished"), {g_fail ? 2u : 1u, 5u});
        });
    }

private:
    // Builds the signal by hand, since the class declares no Qt signals. The argument types decide
    // the D-Bus signature, so the numbers are written as unsigned (1u); a plain int would be sent
    // as another type.
    void emitSignal(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(m_path, kTransaction, name);
        message.setArguments(arguments);
        QDBusConnection::sessionBus().send(message);
    }

    QString m_path;
};

class PackageKit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit")
public slots:
    QDBusObjectPath CreateTransaction()
    {
        // Counts up before use, so the paths are /1_fake, /2_fake and so on, and no two
        // transactions share one.
        const QString path = QStringLiteral("/%1_fake").arg(++m_serial);
        // The new object is a child of this one and stays registered until the process ends, so
        // its delayed signals still have a sender.
        QDBusConnection::sessionBus().registerObject(path, new Transaction(path, this),
                                                     QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }

private:
    int m_serial = 0;
};

class FakeLog : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brindle.FakeLog")
public slots:
    QStringList Calls() { return g_calls; }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_fail = app.arguments().contains(QStringLiteral("--fail"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeLog log;
    PackageKit packageKit;
    // Objects are registered before the names are claimed, so a client that sees a name can call
    // it at once.
    bus.registerObject(QStringLiteral("/log"), &log, QDBusConnection::ExportAllSlots);
    bus.registerObject(QStringLiteral("/org/freedesktop/PackageKit"), &packageKit,
                       QDBusConnection::ExportAllSlots);
    // Fails when a name is already taken on the bus. The process then exits without printing
    // "ready".
    if (!bus.registerService(QStringLiteral("org.brindle.FakeLog")) ||
        !bus.registerService(QStringLiteral("org.freedesktop.PackageKit")))
        return 1;
    std::puts("ready");
    // Output to a pipe is buffered, so without the flush a parent waiting for the line would wait
    // on while the loop runs.
    std::fflush(stdout);
    return app.exec();
}

#include "FakePackageKit.moc"
