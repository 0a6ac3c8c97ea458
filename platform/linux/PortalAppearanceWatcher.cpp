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
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}

PortalAppearanceWatcher::Scheme fromGsettings(const QString& text)
{
    if (text.contains(QLatin1String("prefer-dark")))
        return PortalAppearanceWatcher::Dark;
    if (text.contains(QLatin1String("prefer-light")) || text.contains(QLatin1String("default")))
        return PortalAppearanceWatcher::Light;
    return PortalAppearanceWatcher::NoPreference;
}

} // namespace

PortalAppearanceWatcher::Scheme PortalAppearanceWatcher::readColorScheme()
{
    if (portalAvailable()) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
        call << kNamespace << kKey;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const uint v = unwrap(reply.arguments().constFirst()).toUInt();
            return v <= 2 ? Scheme(v) : NoPreference;
        }
    }
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return NoPreference;
    QProcess p;
    p.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), kKey});
    if (!p.waitForFinished(1000) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(100);
        return NoPreference;
    }
    return fromGsettings(QString::fromUtf8(p.readAllStandardOutput()));
}

PortalAppearanceWatcher::PortalAppearanceWatcher(QObject* parent) : AppearanceWatcher(parent)
{
    if (portalAvailable()) {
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
    connect(m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
        m_monitor->readAllStandardOutput();
        emit changed();
    });
    // It lives as long as we do, even when we are killed outright. Started from the main thread,
    // which lives to the end: the death signal follows the thread that started the child.
    const pid_t self = getpid();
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

void PortalAppearanceWatcher::stopMonitor()
{
    if (m_monitor && m_monitor->state() != QProcess::NotRunning) {
        m_monitor->kill();
        m_monitor->waitForFinished(1000);
    }
}

void PortalAppearanceWatcher::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant&)
{
    if (nameSpace == kNamespace && key == kKey)
        emit changed();
}

} // namespace platform
