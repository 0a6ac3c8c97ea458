#pragma once
// The Mac program's switches: fixed command lines through "/bin/bash" "-c" (defaults, killall,
// open), the appearance script through osascript, the per-host notification-centre preferences.
// Display-sleep assertions and the Bluetooth controller need Apple frameworks: they are the
// host's facilities, handed in.

#include "platform/SystemSwitches.h"

#include <QVariantMap>

#include <memory>

namespace platform {

class Platform;

class MacSystemSwitches : public SystemSwitches {
    Q_OBJECT
public:
    MacSystemSwitches(const Platform& platform, std::unique_ptr<SystemSwitches> host);

    QString unavailableReason(Facility facility) const override;
    bool desktopIconsHidden() override;
    void setDesktopIconsHidden(bool hidden) override;
    bool darkAppearance() override;
    void setDarkAppearance(bool dark) override;
    bool hiddenFilesShown() override;
    void setHiddenFilesShown(bool shown) override;
    void startScreenSaver() override;
    bool preventDisplaySleep(const QString& name, quint32* assertionId) override;
    void allowDisplaySleep(quint32 assertionId) override;
    void reportUserActivity() override;
    bool doNotDisturb() override;
    std::optional<bool> doNotDisturbRecord() override;
    void setDoNotDisturb(bool on) override;
    bool dockHidden() override;
    void setDockHidden(bool hidden) override;
    int bluetoothPowerState() override;

    // The per-host notification-centre preferences: the last entry of Preferences/ByHost whose
    // name holds "com.apple.notificationcenterui" (the folder itself when none does).
    QVariantMap notificationCenterPreferences() const;

private:
    // One fixed line, awaited; standard output (and error when asked).
    QString runLine(const QString& line, bool withErrors = false) const;

    const Platform& m_platform;
    std::unique_ptr<SystemSwitches> m_host;
};

} // namespace platform
