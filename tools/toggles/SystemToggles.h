#pragma once
// The nine quick-action switches without their screen: how each state is read, how a click
// chooses the new state and which command it runs, the night-light record and the program-wide
// keep-awake flag. Everything the system does goes through the platform's SystemSwitches.
//
// Threads: the readers and commands block until the system has answered; call them from one
// thread at a time (the screen keeps them on a worker thread of its own, in click order).
// setKeepAwake and isKeepAwake belong to the thread that created the object (it owns the timer).

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class SystemToggles : public QObject {
    Q_OBJECT
public:
    // In panel order: but_1 ... but_9.
    enum Toggle {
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
    static constexpr int kCount = 9;

    // The command-line names: "desktop-icons", "dark-mode", ...
    static QString name(Toggle toggle);
    static std::optional<Toggle> fromName(const QString& name);

    explicit SystemToggles(QObject* parent = nullptr);
    ~SystemToggles() override;

    // Why the switch cannot be used here, in the user's words; empty when it can.
    QString unavailableReason(Toggle toggle) const;

    // Readers.
    bool getShowDesktopIcon(); // icons hidden
    bool getDarkMode();
    bool getShowAllFiles();
    bool getDoNotDisturb();
    bool getIsOpenNight();
    bool getDockHide();
    bool getBuleIsOpen();
    bool isKeepAwake() const;
    // The reader of a toggle; the screen saver is never on.
    bool state(Toggle toggle);
    // The effective appearance is dark.
    bool isDarkAppearance();

    // Clicks: each chooses its new state as the switch's rule says and runs its command.
    void setShowDesktopIcon(); // from the setting read again
    void setShowAllFiles();    // from the setting read again
    void updateDarkMode();     // from the effective appearance
    void setDoNotDisturb();    // from the system's own record
    // Flips the "openNight" record and runs nshift with "50" (on) or "0" (off); when nshift cannot
    // run or fails, the record is put back and false returned.
    bool setNightLight();
    void setDockHide(bool hidden);
    // "blueutil" "-p" "1" or "0"; false when it failed.
    bool setBluetoothPower(bool on);
    void startScreenSaver();
    // The program-wide flag and its display-sleep assertion (a user-activity timer on systems up
    // to 10.7); the flag stays off when the system refuses the assertion.
    void setKeepAwake(bool on);
    bool isActivityTimerActive() const { return m_activityTimer.isActive(); }

    // Brings a toggle to the wanted state, running its command only when it is not there yet.
    // False with *error when the toggle cannot be set so.
    bool turn(Toggle toggle, bool on, QString* error);

private:
    QTimer m_activityTimer;
};
