/*
 * Reads the desktop's colour scheme and icon theme over D-Bus, or by running gsettings when the
 * portal gives no usable answer, and emits changed() when the colour scheme may have changed. The
 * two static readers ask afresh on each call and keep nothing. The constructor settles once where
 * notifications come from: the portal's signal if the service is registered at that moment,
 * otherwise a gsettings child process that stopMonitor() ends. Since changed() carries no value,
 * its receiver has to read again.
 */
#include "platform/linux/PortalAppearanceWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Counts only a service that already has an owner on the bus; asking does not start one.
// interface() is null without a connection, hence the test before it is used.
bool portalAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(kService).value();
}

// Unwraps the nested variants the portal answers with.
QVariant unwrap(QVariant v)
{
    // Read can answer with a variant inside a variant, so one step is not enough: a value 1
    // wrapped twice takes two rounds to come out as the plain number.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}

PortalAppearanceWatcher::Scheme fromGsettings(const QString& text)
{
    // gsettings prints the value inside quotes, so the words are searched for, not compared. Empty
    // text, as from a missing gsettings, matches none of them and ends as NoPreference.
    if (text.contains(QLatin1String("prefer-dark")))
        return PortalAppearanceWatcher::Dark;
    if (text.contains(QLatin1String("prefer-light")) || text.contains(QLatin1String("default")))
        return PortalAppearanceWatcher::Light;
    return PortalAppearanceWatcher::NoPreference;
}

// One key of the portal's Settings interface; invalid when no portal answers.
QVariant portalRead(const QString& nameSpace, const QString& key)
{
    if (!portalAvailable())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    // Blocks the caller for at most a second. A time-out or a D-Bus error arrives as a message of
    // another type, which makes the result invalid and sends the readers to gsettings.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return unwrap(reply.arguments().constFirst());
}

// `gsettings get org.gnome.desktop.interface KEY`; empty when there is no answer.
QString gsettingsInterfaceKey(const QString& key)
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return {};
    QProcess p;
    p.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), key});
    // A false result also covers a program that did not start; a non-zero exit code covers a key
    // or schema that gsettings does not know.
    if (!p.waitForFinished(1000) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(100);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

PortalAppearanceWatcher::Scheme PortalAppearanceWatcher::readColorScheme()
{
    const QVariant v = portalRead(kNamespace, kKey);
    if (v.isValid()) {
        // The portal's numbers 0, 1 and 2 are the enum's own values, so a cast is enough; a larger
        // one, such as 3, becomes NoPreference.
        const uint scheme = v.toUInt();
        return scheme <= 2 ? Scheme(scheme) : NoPreference;
    }
    return fromGsettings(gsettingsInterfaceKey(kKey));
}

QString PortalAppearanceWatcher::readIconTheme()
{
    const QString key = QStringLiteral("icon-theme");
    const QVariant v = portalRead(QStringLiteral("org.gnome.desktop.interface"), key);
    if (v.isValid() && !v.toString().isEmpty())
        return v.toString();
    QString name = gsettingsInterfaceKey(key);
    // Strips the quotes gsettings puts around a string: 'Adwaita' has 9 characters, and mid(1, 7)
    // leaves Adwaita. The size test keeps a single quote mark from counting as both ends.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
        name = name.mid(1, name.size() - 2);
    return name;
}

PortalAppearanceWatcher::PortalAppearanceWatcher(QObject* parent) : AppearanceWatcher(parent)
{
    if (portalAvailable()) {
        // The slot is looked up by this text at run time, so a change to the name or parameters of
        // onSettingChanged() must be made here too; the compiler does not notice a mismatch.
        QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                                              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        return;
    }
    // Without a session bus there is no desktop whose settings could change (dconf tells of
    // changes over the bus): nothing to watch.
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    m_monitor = new QProcess(this);
    // The output serves only as a sign that something changed. Reading it empties the buffer,
    // which would otherwise grow for as long as the monitor runs.
    connect(m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
        m_monitor->readAllStandardOutput();
        emit changed();
    });
    // It lives as long as we do, even when we are killed outright. Started from the main thread,
    // which lives to the end: the death signal follows the thread that started the child.
    const pid_t self = getpid();
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed. The
    // parent's id is taken beforehand, because getpid() in here would return the child's own.
    m_monitor->setChildProcessModifier([self] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != self) // we died before the request was in place
            raise(SIGTERM);
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PortalAppearanceWatcher::stopMonitor);
    m_monitor->start(gsettings, {QStringLiteral("monitor"), QStringLiteral("org.gnome.desktop.interface"), kKey});
}

PortalAppearanceWatcher::~PortalAppearanceWatcher()
{
    stopMonitor();
}

// Called at aboutToQuit and again by the destructor; once the process has ended, a further call
// does nothing. The wait lets the killed child be collected before its QProcess goes away.
void PortalAppearanceWatcher::stopMonitor()
{
    if (m_monitor && m_monitor->state() != QProcess::NotRunning) {
        m_monitor->kill();
        m_monitor->waitForFinished(1000);
    }
}

void PortalAppearanceWatcher::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant&)
{
    // The portal sends this signal for its other settings too. Only the colour scheme passes, so a
    // new icon theme alone emits nothing.
    if (nameSpace == kNamespace && key == kKey)
        emit changed();
}

} // namespace platform
