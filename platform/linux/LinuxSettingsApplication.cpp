/*
 * Finds a known desktop settings program and starts it detached, so it outlives this process.
 */
#include "platform/linux/LinuxSettingsApplication.h"

#include "platform/Platform.h"

#include <QProcess>

namespace platform {

QString LinuxSettingsApplication::settingsApplication() const
{
    // Order decides when several are installed; an empty result means none, which
    // openSettingsApplication answers with false.
    for (const char* name : {"gnome-control-center", "systemsettings", "xfce4-settings-manager"}) {
        const QString program = m_platform.commands().findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return program;
    }
    return {};
}

bool LinuxSettingsApplication::openSettingsApplication(const QString& application)
{
    return !application.isEmpty() && QProcess::startDetached(application, {});
}

} // namespace platform
