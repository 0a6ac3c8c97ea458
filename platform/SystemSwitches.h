#pragma once
// The system settings behind the quick-action switches: Finder and Dock settings, appearance,
// do-not-disturb, display sleep, the screen saver and Bluetooth power. Owned by the Platform and
// living on the UI thread; the reading and writing calls block until the system has answered and
// may be made from one worker thread at a time (the switches keep them in click order there).
// bluetoothPowerChanged() is emitted on the UI thread whenever the adapter's power changes.

#include <QObject>
#include <QString>

#include <optional>

namespace platform {

class SystemSwitches : public QObject {
    Q_OBJECT
public:
    enum Facility {
        DesktopIcons,
        DarkMode,
        HiddenFiles,
        ScreenSaver,
        KeepAwake,
        DoNotDisturb,
        NightLight,
        DockHide,
        Bluetooth
    };

    using QObject::QObject;

    // Empty when the facility is there; otherwise why not, in the user's words.
    virtual QString unavailableReason(Facility facility) const = 0;

    virtual bool desktopIconsHidden() = 0;
    virtual void setDesktopIconsHidden(bool hidden) = 0;
    // The appearance the application is shown in.
    virtual bool darkAppearance() = 0;
    virtual void setDarkAppearance(bool dark) = 0;
    virtual bool hiddenFilesShown() = 0;
    virtual void setHiddenFilesShown(bool shown) = 0;
    virtual void startScreenSaver() = 0;
    // Keeps the display from sleeping while the user is idle until released; false when refused.
    virtual bool preventDisplaySleep(const QString& name, quint32* assertionId) = 0;
    virtual void allowDisplaySleep(quint32 assertionId) = 0;
    // Tells the system the user is active (the older systems' substitute for the assertion).
    virtual void reportUserActivity() {}
    virtual bool doNotDisturb() = 0;
    // What a click decides from: the system's own record, none when it has no record.
    virtual std::optional<bool> doNotDisturbRecord() = 0;
    virtual void setDoNotDisturb(bool on) = 0;
    virtual bool dockHidden() = 0;
    virtual void setDockHidden(bool hidden) = 0;
    // 0 when off or absent.
    virtual int bluetoothPowerState() = 0;

signals:
    void bluetoothPowerChanged();
};

// No facility at all: what a platform has until its flavour sets its own.
class NoSystemSwitches : public SystemSwitches {
public:
    QString unavailableReason(Facility) const override;
    bool desktopIconsHidden() override { return false; }
    void setDesktopIconsHidden(bool) override {}
    bool darkAppearance() override { return false; }
    void setDarkAppearance(bool) override {}
    bool hiddenFilesShown() override { return false; }
    void setHiddenFilesShown(bool) override {}
    void startScreenSaver() override {}
    bool preventDisplaySleep(const QString&, quint32*) override { return false; }
    void allowDisplaySleep(quint32) override {}
    bool doNotDisturb() override { return false; }
    std::optional<bool> doNotDisturbRecord() override { return std::nullopt; }
    void setDoNotDisturb(bool) override {}
    bool dockHidden() override { return false; }
    void setDockHidden(bool) override {}
    int bluetoothPowerState() override { return 0; }
};

} // namespace platform
