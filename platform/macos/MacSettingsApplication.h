#pragma once
// The system settings application of a Mac: "System Preferences" in either Applications folder,
// else "System Settings" (the folders below the system root); opened as a file URL.

#include "platform/AudioHardware.h"

namespace platform {

class Platform;

class MacSettingsApplication : public SettingsApplication {
public:
    explicit MacSettingsApplication(const Platform& platform) : m_platform(platform) {}
    QString settingsApplication() const override;
    bool openSettingsApplication(const QString& application) override;

private:
    const Platform& m_platform;
};

} // namespace platform
