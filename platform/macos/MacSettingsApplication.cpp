/*
 * Finds the settings application by probing below the system root and opens it through the
 * workspace.
 */
#include "platform/macos/MacSettingsApplication.h"

#include "platform/Platform.h"

#include <QFileInfo>
#include <QUrl>

namespace platform {

QString MacSettingsApplication::settingsApplication() const
{
    const QString preferences = QStringLiteral("/Applications/System Preferences.app");
    const QString systemPreferences = QStringLiteral("/System/Applications/System Preferences.app");
    // The probe uses the resolved path but the plain one is returned, since
    // openSettingsApplication resolves it again.
    if (QFileInfo::exists(m_platform.paths().resolve(preferences)))
        return preferences;
    if (QFileInfo::exists(m_platform.paths().resolve(systemPreferences)))
        return systemPreferences;
    // The last choice is returned without a check.
    return QStringLiteral("/System/Applications/System Settings.app");
}

bool MacSettingsApplication::openSettingsApplication(const QString& application)
{
    return m_platform.workspace().openUrl(QUrl::fromLocalFile(m_platform.paths().resolve(application)));
}

} // namespace platform
