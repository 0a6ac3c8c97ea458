/*
 * Reads and changes nine settings, mostly through the platform's SystemSwitches; night light and
 * Bluetooth power are changed by helper programs among the resources. state() picks the reader for
 * a toggle, and several setters invert what their reader reports. turn() instead drives a setting
 * to a requested value and reads it again to confirm. Night light is known only from a stored
 * record, and keep-awake from a program-wide flag.
 */
#include "tools/toggles/SystemToggles.h"

#include "common/CommUti.h"
#include "base/Log.h"
#include "common/StringMessage.h"
#include "platform/Platform.h"
#include "platform/RunProgram.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

namespace {

using platform::SystemSwitches;

const QString kOpenNight = QStringLiteral("openNight");
constexpr int kActivityIntervalMs = 30000;

// Program-wide, as the display-sleep assertion is.
std::atomic<bool> g_keepAwake{false};
// The id handed out with the display-sleep assertion, kept because releasing the assertion
// requires it.
quint32 g_assertionId = 0;

SystemSwitches& switches()
{
    return platform::current().systemSwitches();
}

SystemSwitches::Facility facilityOf(SystemToggles::Toggle toggle)
{
    return SystemSwitches::Facility(int(toggle)); // the two enumerations share the panel order
}

// An executable among the application's resources; empty when it is not there.
QString resourceExecutable(const QString& name)
{
    const QString path = platform::current().resources().pathForResource(name, QString());
    return QFileInfo(path).isExecutable() ? path : QString();
}

// Indexed by Toggle, so the order must follow the enumeration. name() and fromName() both use it
// and undo each other: "dark-mode" gives Toggle(1), and Toggle(1) gives "dark-mode".
const char* const kNames[SystemToggles::kCount] = {"desktop-icons", "dark-mode",     "hidden-files",
                                                   "screen-saver",  "keep-awake",    "do-not-disturb",
                                                   "night-light",   "dock-autohide", "bluetooth"};

} // namespace

QString SystemToggles::name(Toggle toggle)
{
    return QLatin1String(kNames[toggle]);
}

// The match is exact, including case; an unknown name gives no value.
std::optional<SystemToggles::Toggle> SystemToggles::fromName(const QString& name)
{
    for (int i = 0; i < kCount; ++i)
        if (name == QLatin1String(kNames[i]))
            return Toggle(i);
    return std::nullopt;
}

SystemToggles::SystemToggles(QObject* parent) : QObject(parent)
{
    // Only sets the pace; setKeepAwake() starts the timer, and only on older systems.
    m_activityTimer.setInterval(kActivityIntervalMs);
    connect(&m_activityTimer, &QTimer::timeout, this, [] { switches().reportUserActivity(); });
    // The display may sleep again once the program ends.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { setKeepAwake(false); });
}

SystemToggles::~SystemToggles() = default;

QString SystemToggles::unavailableReason(Toggle toggle) const
{
    // Checked before the platform is asked: version 1013 gets this reason at once, while 1014 goes
    // on to the platform's own answer.
    if (toggle == NightLight && CommUti::getSystemVersion() < 1014)
        return QStringLiteral("夜览需要 macOS 10.14 或更高版本");
    return switches().unavailableReason(facilityOf(toggle));
}

bool SystemToggles::getShowDesktopIcon()
{
    return switches().desktopIconsHidden();
}

bool SystemToggles::getDarkMode()
{
    // Any style other than "dark", in whatever case, counts as light.
    return platform::current().system().interfaceStyle().compare(QLatin1String("dark"),
                                                                 Qt::CaseInsensitive) == 0;
}

bool SystemToggles::getShowAllFiles()
{
    return switches().hiddenFilesShown();
}

bool SystemToggles::getDoNotDisturb()
{
    return switches().doNotDisturb();
}

bool SystemToggles::getIsOpenNight()
{
    return StringMessage::value(kOpenNight).toBool();
}

bool SystemToggles::getDockHide()
{
    return switches().dockHidden();
}

bool SystemToggles::getBuleIsOpen()
{
    const int state = switches().bluetoothPowerState();
    blog("blue-------%d", state);
    // Any nonzero state counts as on, not just 1.
    return state != 0;
}

bool SystemToggles::isKeepAwake() const
{
    return g_keepAwake;
}

bool SystemToggles::isDarkAppearance()
{
    return switches().darkAppearance();
}

// The screen saver has no state to report and always reads as off.
bool SystemToggles::state(Toggle toggle)
{
    switch (toggle) {
    case DesktopIcons:
        return getShowDesktopIcon();
    case DarkMode:
        return getDarkMode();
    case HiddenFiles:
        return getShowAllFiles();
    case ScreenSaver:
        return false;
    case KeepAwake:
        return isKeepAwake();
    case DoNotDisturb:
        return getDoNotDisturb();
    case NightLight:
        return getIsOpenNight();
    case DockHide:
        return getDockHide();
    case Bluetooth:
        return getBuleIsOpen();
    }
    return false;
}

void SystemToggles::setShowDesktopIcon()
{
    switches().setDesktopIconsHidden(!getShowDesktopIcon());
}

void SystemToggles::setShowAllFiles()
{
    switches().setHiddenFilesShown(!getShowAllFiles());
}

void SystemToggles::updateDarkMode()
{
    blog("----------------------updateDarkMode");
    switches().setDarkAppearance(!switches().darkAppearance());
}

void SystemToggles::setDoNotDisturb()
{
    // On with a record that says off; off when it says on, and when there is no record.
    const std::optional<bool> record = switches().doNotDisturbRecord();
    switches().setDoNotDisturb(record.has_value() && !*record);
}

// Flips the record rather than taking a target, so a caller wanting a given state must compare
// first, as turn() does. The record is written before the helper runs and put back if it fails:
// from off, it becomes true, the helper gets "50", and a failure returns it to false.
bool SystemToggles::setNightLight()
{
    const bool wasOn = getIsOpenNight();
    StringMessage::setValue(kOpenNight, !wasOn);
    const QString argument = wasOn ? QStringLiteral("0") : QStringLiteral("50");
    const QString nshift = resourceExecutable(QStringLiteral("nshift"));
    const platform::ProgramResult r =
        nshift.isEmpty() ? platform::ProgramResult{} : platform::runProgram(nshift, {argument});
    if (r.succeeded())
        return true;
    // The record says what the system has: a failed change leaves it as it was.
    blog("nshift %@ failed: %@", argument, QString::fromUtf8(r.errors).trimmed());
    StringMessage::setValue(kOpenNight, wasOn);
    return false;
}

void SystemToggles::setDockHide(bool hidden)
{
    switches().setDockHidden(hidden);
}

// False covers both a missing helper and one that failed.
bool SystemToggles::setBluetoothPower(bool on)
{
    const QString blueutil = resourceExecutable(QStringLiteral("blueutil"));
    if (blueutil.isEmpty()) {
        blog("blueutil not found");
        return false;
    }
    const platform::ProgramResult r = platform::runProgram(
        blueutil, {QStringLiteral("-p"), on ? QStringLiteral("1") : QStringLiteral("0")});
    if (!r.succeeded())
        blog("blueutil -p %d failed: %@", on, QString::fromUtf8(r.errors).trimmed());
    return r.succeeded();
}

void SystemToggles::startScreenSaver()
{
    switches().startScreenSaver();
}

void SystemToggles::setKeepAwake(bool on)
{
    // A repeated request changes nothing, so a second assertion is not taken and its predecessor's
    // id is not lost.
    if (on == g_keepAwake)
        return;
    // 1007 and below report user activity on a timer; 1008 and above hold an assertion.
    const bool olderSystem = CommUti::getSystemVersion() <= 1007;
    if (on) {
        if (olderSystem) {
            m_activityTimer.start();
        } else {
            quint32 id = 0;
            // A refusal returns before the flag is set, so isKeepAwake() still says off.
            if (!switches().preventDisplaySleep(QStringLiteral("PreventUserIdleDisplaySleep"), &id))
                return;
            g_assertionId = id;
            blog("prevent sleep!");
        }
    } else if (m_activityTimer.isActive()) {
        // An active timer shows which method was used to turn it on, so that is the one undone.
        m_activityTimer.stop();
    } else {
        switches().allowDisplaySleep(g_assertionId);
    }
    g_keepAwake = on;
}

// On failure error is written without a check, so it must not be null; on success it is left
// alone.
bool SystemToggles::turn(Toggle toggle, bool on, QString* error)
{
    const QString reason = unavailableReason(toggle);
    if (!reason.isEmpty()) {
        *error = reason;
        return false;
    }
    if (toggle == ScreenSaver) {
        if (on)
            startScreenSaver();
        return true;
    }
    if (toggle == KeepAwake) {
        *error = QStringLiteral("keep-awake lasts only while the program that turned it on runs");
        return false;
    }
    // Dark mode is compared by effective appearance, the same value setDarkAppearance() changes.
    auto current = [&] {
        return toggle == DarkMode ? isDarkAppearance() : state(toggle);
    };
    // Skipping a setting already in place matters most for night light, whose setter would flip it
    // away from the requested state.
    if (current() != on) {
        switch (toggle) {
        case DesktopIcons:
            switches().setDesktopIconsHidden(on);
            break;
        case DarkMode:
            switches().setDarkAppearance(on);
            break;
        case HiddenFiles:
            switches().setHiddenFilesShown(on);
            break;
        case DoNotDisturb:
            switches().setDoNotDisturb(on);
            break;
        case NightLight:
            setNightLight();
            break;
        case DockHide:
            setDockHide(on);
            break;
        case Bluetooth:
            setBluetoothPower(on);
            break;
        case ScreenSaver:
        case KeepAwake:
            break;
        }
    }
    // Setter results are ignored and this second reading decides. If the night-light helper fails,
    // the restored record still differs from the request and the error is reported.
    if (current() != on) {
        *error = QStringLiteral("the system did not take the change");
        return false;
    }
    return true;
}
