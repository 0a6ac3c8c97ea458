#pragma once
// The desktop's settings application on Linux: the first of GNOME's, Plasma's and Xfce's settings
// programs found on the command path, started detached.

#include "platform/AudioHardware.h"

namespace platform {

class Platform;

class LinuxSettingsApplication : public SettingsApplication {
public:
    explicit LinuxSettingsApplication(const Platform& platform) : m_platform(platform) {}
    QString settingsApplication() const override;
    bool openSettingsApplication(const QString& application) override;

private:
    const Platform& m_platform;
};

} // namespace platform
