/*
 * Removes one installed package by asking PackageKit over D-Bus. removePackage runs two
 * transactions in turn: Resolve turns the name into a package id, and RemovePackages takes that
 * id. Both go through transaction(), which asks the service for a transaction object, connects a
 * watcher to its signals, starts the method and spins a local event loop until Finished or the
 * time limit. What the watcher gathered is copied into a Result, from which removePackage picks
 * its Outcome.
 */
#include "platform/linux/PackageKitClient.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <atomic>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.PackageKit");
const QString kTransaction = QStringLiteral("org.freedesktop.PackageKit.Transaction");
// Kept as qulonglong because QtDBus picks the D-Bus type from the C++ type: this goes out as an
// unsigned 64-bit value (4).
constexpr qulonglong kFilterInstalled = 1ULL << 2; // bit of PK_FILTER_ENUM_INSTALLED
constexpr uint kExitSuccess = 1;
constexpr int kCallTimeoutMs = 30 * 1000;
constexpr int kResolveTimeoutMs = 2 * 60 * 1000;
// The user answers polkit's question within this time too; removals themselves can take minutes.
constexpr int kRemoveTimeoutMs = 15 * 60 * 1000;

// Leaves *name untouched for the system bus, which is how the destructor knows there is nothing to
// close. A given address gets a connection of its own: Qt hands back the existing connection when
// a name is reused, so a counter makes the names differ (packagekit-client-0, then
// packagekit-client-1).
QDBusConnection openBus(const QString& address, QString* name)
{
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    // Atomic because clients may be constructed on several threads at once.
    static std::atomic<int> serial{0};
    *name = QStringLiteral("packagekit-client-%1").arg(serial++);
    return QDBusConnection::connectToBus(address, *name);
}

// The name part of "name;version;arch;data".
QString nameOfId(const QString& id)
{
    return id.section(QLatin1Char(';'), 0, 0);
}

} // namespace

// Collects one transaction's signals until Finished.
class PackageKitTransactionWatcher : public QObject {
    Q_OBJECT
public:
    QStringList packageIds;
    QString error;
    bool finished = false;
    uint exit = 0;
    QEventLoop loop;

public slots:
    void package(uint, const QString& id, const QString&) { packageIds << id; }
    void errorCode(uint, const QString& details)
    {
        // The first error is kept; a later one does not replace it.
        if (error.isEmpty())
            error = details;
    }
    void done(uint exitCode, uint)
    {
        finished = true;
        exit = exitCode;
        loop.quit();
    }
};

// m_connectionName is declared before m_bus, so it is already constructed when openBus writes to
// it. Swapping the two members would break that.
PackageKitClient::PackageKitClient(const QString& busAddress) : m_bus(openBus(busAddress, &m_connectionName))
{
}

PackageKitClient::~PackageKitClient()
{
    // The system bus connection is shared by the whole process and stays open.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool PackageKitClient::isAvailable() const
{
    if (!m_bus.isConnected())
        return false;
    if (m_bus.interface()->isServiceRegistered(kService))
        return true;
    // A service that is not running may still be started by the bus at the first call, so
    // activatable names count too.
    const QDBusReply<QStringList> activatable =
        m_bus.call(QDBusMessage::createMethodCall(
                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")),
                   QDBus::Block, kCallTimeoutMs);
    return activatable.isValid() && activatable.value().contains(kService);
}

PackageKitClient::Result PackageKitClient::transaction(const QString& method, const QVariantList& arguments,
                                                       int timeoutMs) const
{
    Result result;
    const QDBusReply<QDBusObjectPath> created =
        m_bus.call(QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/PackageKit"),
                                                  kService, QStringLiteral("CreateTransaction")),
                   QDBus::Block, kCallTimeoutMs);
    if (!created.isValid()) {
        result.error = created.error().message();
        return result;
    }
    const QString path = created.value().path();

    // Subscribed before the method runs, so no signal is missed.
    PackageKitTransactionWatcher watcher;
    // connect() is not const and this method is; the copy refers to the same connection.
    QDBusConnection bus = m_bus;
    bus.connect(kService, path, kTransaction, QStringLiteral("Package"), &watcher,
                SLOT(package(uint, QString, QString)));
    bus.connect(kService, path, kTransaction, QStringLiteral("ErrorCode"), &watcher,
                SLOT(errorCode(uint, QString)));
    bus.connect(kService, path, kTransaction, QStringLiteral("Finished"), &watcher, SLOT(done(uint, uint)));

    QDBusMessage hints =
        QDBusMessage::createMethodCall(kService, path, kTransaction, QStringLiteral("SetHints"));
    hints << QStringList{QStringLiteral("interactive=true"), QStringLiteral("locale=") + QLocale().name()};
    m_bus.call(hints, QDBus::Block, kCallTimeoutMs); // hints are advice; a refusal changes nothing

    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kTransaction, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // An error reply means the method was not accepted, so no Finished is awaited and
    // result.finished stays false.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        result.error = reply.errorMessage();
    } else {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &watcher.loop, &QEventLoop::quit);
        limit.start(timeoutMs);
        // quit() has no effect on a loop that is not running, so the finished flag decides, before
        // and after exec(), whether the signal came.
        if (!watcher.finished)
            watcher.loop.exec();
        if (!watcher.finished) {
            // Out of time: the service is asked to stop, and the message below replaces an error
            // signalled earlier. finished stays false, so the caller does not take this for
            // success.
            m_bus.call(QDBusMessage::createMethodCall(kService, path, kTransaction, QStringLiteral("Cancel")),
                       QDBus::Block, kCallTimeoutMs);
            watcher.error = QStringLiteral("PackageKit: ") + method + QStringLiteral(" did not finish");
        }
        result.finished = watcher.finished;
        result.exit = watcher.exit;
        result.error = watcher.error;
        result.packageIds = watcher.packageIds;
    }
    bus.disconnect(kService, path, kTransaction, QStringLiteral("Package"), &watcher,
                   SLOT(package(uint, QString, QString)));
    bus.disconnect(kService, path, kTransaction, QStringLiteral("ErrorCode"), &watcher,
                   SLOT(errorCode(uint, QString)));
    bus.disconnect(kService, path, kTransaction, QStringLiteral("Finished"), &watcher,
                   SLOT(done(uint, uint)));
    return result;
}

PackageKitClient::Outcome PackageKitClient::removePackage(const QString& name, QString* error) const
{
    const Result resolved =
        transaction(QStringLiteral("Resolve"), {QVariant::fromValue(kFilterInstalled), QStringList{name}},
                    kResolveTimeoutMs);
    QStringList ids;
    for (const QString& id : resolved.packageIds) {
        // An id such as "foo;1.2;amd64;installed" passes for the name "foo". The same id announced
        // twice counts once, while two architectures give two ids and end as Unavailable below.
        if (nameOfId(id) == name && !ids.contains(id))
            ids << id;
    }
    if (!resolved.finished || resolved.exit != kExitSuccess || ids.size() != 1) {
        // Not known as one installed package (several architectures, say): PackageKit is not the
        // one to ask.
        if (error)
            *error =
                resolved.error.isEmpty()
                    ? QStringLiteral("PackageKit: %1 installed packages named %2").arg(ids.size()).arg(name)
                    : resolved.error;
        return Outcome::Unavailable;
    }
    // The two false values are allow_deps and autoremove: a package that others depend on is
    // refused instead of taking them along, and dependencies no longer needed stay installed.
    const Result removed =
        transaction(QStringLiteral("RemovePackages"), {QVariant::fromValue(qulonglong(0)), ids, false, false},
                    kRemoveTimeoutMs);
    // An error signal counts as failure even when the exit code says success.
    if (removed.finished && removed.exit == kExitSuccess && removed.error.isEmpty())
        return Outcome::Removed;
    if (error)
        *error = removed.error.isEmpty()
                     ? QStringLiteral("PackageKit: removal ended with exit %1").arg(removed.exit)
                     : removed.error;
    return Outcome::Failed;
}

} // namespace platform

#include "PackageKitClient.moc"
