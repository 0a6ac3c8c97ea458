#pragma once
// The desktop's own file chooser: where an xdg-desktop-portal serves a file chooser for the running
// desktop, Qt's file dialogs are routed through it (its "xdgdesktopportal" theme, which keeps the
// desktop's own theme for everything else); elsewhere Qt draws its own dialog.

#include <QString>
#include <QStringList>

namespace platform {

// Called before the application object exists. Leaves a theme the user chose (QT_QPA_PLATFORMTHEME)
// and screenless runs alone.
void preferPortalFileDialogs();

// Whether a portal file chooser serves this desktop: the portal service is installed, a session bus
// is there, and a backend offering org.freedesktop.impl.portal.FileChooser is meant for one of the
// desktop's names (its UseIn, or a "<desktop>-portals.conf" choosing backends). dataDirs in
// XDG_DATA_DIRS order; currentDesktop as XDG_CURRENT_DESKTOP (names separated by ':').
bool portalFileChooserAvailable(const QStringList& dataDirs, const QString& currentDesktop, bool sessionBus);

} // namespace platform
