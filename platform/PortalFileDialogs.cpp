/*
 * Decides whether Qt's file dialogs should go through the desktop portal and, if so, selects the
 * theme through an environment variable. preferPortalFileDialogs gathers the data folders, the
 * desktop names and the state of the session bus from the environment, and
 * portalFileChooserAvailable judges them by looking at installed files alone, without talking to
 * the bus.
 */
#include "platform/PortalFileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// The values of key in the [portal] group of a backend's description, split at ';'.
QStringList portalValues(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inPortal = false;
    const QString prefix = key + QLatin1Char('=');
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Every group header switches the state, so a key of the same name in another group is
        // passed over. "Interfaces=a;b;" gives "a" and "b"; the empty part after the last ';' is
        // dropped.
        if (line.startsWith(QLatin1Char('[')))
            inPortal = line == QLatin1String("[portal]");
        else if (inPortal && line.startsWith(prefix))
            return line.mid(prefix.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace

bool portalFileChooserAvailable(const QStringList& dataDirs, const QString& currentDesktop, bool sessionBus)
{
    if (!sessionBus)
        return false;
    // Names are compared in lower case: "Alpha:Beta" becomes "alpha" and "beta", which then match
    // "UseIn=Beta" and "beta-portals.conf".
    QStringList desktops;
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << name.toLower();
    if (desktops.isEmpty())
        return false;
    bool service = false, chooser = false;
    for (const QString& dir : dataDirs) {
        service =
            service || QFileInfo::exists(
                           dir + QStringLiteral("/dbus-1/services/org.freedesktop.portal.Desktop.service"));
        const QDir portals(dir + QStringLiteral("/xdg-desktop-portal/portals"));
        // Worked out anew for each data folder, so a configuration file vouches for the backends
        // beside it. Its presence is what counts; its content is not read.
        bool configured = false;
        for (const QString& desktop : desktops)
            configured =
                configured ||
                QFileInfo::exists(dir + QStringLiteral("/xdg-desktop-portal/%1-portals.conf").arg(desktop));
        for (const QString& name : portals.entryList({QStringLiteral("*.portal")}, QDir::Files)) {
            const QString file = portals.filePath(name);
            if (!portalValues(file, QStringLiteral("Interfaces"))
                     .contains(QLatin1String("org.freedesktop.impl.portal.FileChooser")))
                continue;
            bool meant = configured;
            for (const QString& use : portalValues(file, QStringLiteral("UseIn")))
                meant = meant || desktops.contains(use.toLower());
            chooser = chooser || meant;
        }
    }
    return service && chooser;
}

void preferPortalFileDialogs()
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        return;
    // Compared by prefix because the value may carry options after the plugin's name.
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (qpa.startsWith("offscreen") || qpa.startsWith("minimal"))
        return;
    QStringList dataDirs;
    const QString home =
        qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    dataDirs << home;
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    dataDirs << (system.isEmpty()
                     ? QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}
                     : system.split(QLatin1Char(':'), Qt::SkipEmptyParts));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without an explicit address, the socket "bus" in the runtime folder shows that a session bus
    // is there.
    const bool bus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                     (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
    // This changes the environment of the process, so programs started later inherit the theme as
    // well.
    if (portalFileChooserAvailable(dataDirs, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), bus))
        qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
#endif
}

} // namespace platform
