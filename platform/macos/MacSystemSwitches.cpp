/*
 * Reads and flips Mac desktop settings by running short shell lines, and hands display sleep, user
 * activity and Bluetooth to a host object. Setters write a preference and then restart the program
 * that shows it, since a running Finder or Dock does not pick the change up by itself. Getters
 * search the printed value for a fixed text, so each getter must match the form its setter writes.
 * Do Not Disturb has two sources, a preference file and a command, chosen by system version. Calls
 * block until the command ends or its time limit passes.
 */
#include "platform/macos/MacSystemSwitches.h"

#include "common/CommUti.h"
#include "base/Log.h"
#include "base/PlistFile.h"
#include "platform/Platform.h"
#include "platform/RunProgram.h"

#include <QDir>

namespace platform {
namespace {

const QString kNotificationCenter = QStringLiteral("com.apple.notificationcenterui");

// Renders a dictionary for the log, for example "{a = 1; b = 2;}". Nested lists or dictionaries
// appear empty because toString() has no text for them.
QString describe(const QVariantMap& dictionary)
{
    QStringList pairs;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        pairs << QStringLiteral("%1 = %2;").arg(it.key(), it.value().toString());
    return QStringLiteral("{%1}").arg(pairs.join(QLatin1Char(' ')));
}

QString appearanceScript(bool dark)
{
    return QStringLiteral(
               "tell application \"System Events\" to tell appearance preferences to set dark mode to %1")
        .arg(dark ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

MacSystemSwitches::MacSystemSwitches(const Platform& platform, std::unique_ptr<SystemSwitches> host)
    : m_platform(platform), m_host(std::move(host))
{
    // Callers connect to this object, so the host's signal is passed on as its own.
    connect(m_host.get(), &SystemSwitches::bluetoothPowerChanged, this,
            &SystemSwitches::bluetoothPowerChanged);
}

// The line is interpreted by bash, so callers pass fixed text and no outside values. The exit
// status is dropped: a failed command shows only in its output.
QString MacSystemSwitches::runLine(const QString& line, bool withErrors) const
{
    RunOptions options;
    options.mergeErrors = withErrors;
    options.timeoutMs = 60000;
    const ProgramResult r = runProgram(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), line}, options);
    return QString::fromUtf8(r.output);
}

QString MacSystemSwitches::unavailableReason(Facility facility) const
{
    if (facility == KeepAwake || facility == Bluetooth)
        return m_host->unavailableReason(facility);
    return {};
}

bool MacSystemSwitches::desktopIconsHidden()
{
    // The setter stores the word FALSE as a string and it is read back in that spelling. An unset
    // key prints an error without that word, which counts as icons shown.
    const QString out = runLine(QStringLiteral("defaults read com.apple.finder CreateDesktop"), true);
    blog("1--------|%@|", out);
    return out.contains(QLatin1String("FALSE"));
}

void MacSystemSwitches::setDesktopIconsHidden(bool hidden)
{
    runLine(hidden ? QStringLiteral("defaults write com.apple.finder CreateDesktop FALSE;killall Finder")
                   : QStringLiteral("defaults write com.apple.finder CreateDesktop TRUE;killall Finder"));
}

bool MacSystemSwitches::darkAppearance()
{
    // In light mode the style is normally not recorded, so the empty string compares unequal and
    // gives false.
    return m_platform.system().interfaceStyle().compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0;
}

void MacSystemSwitches::setDarkAppearance(bool dark)
{
    // The script is passed as an argument of its own, with no shell between, so its inner quotes
    // need no escaping.
    runProgram(m_platform.paths().resolve(QStringLiteral("/usr/bin/osascript")),
               {QStringLiteral("-e"), appearanceScript(dark)}, RunOptions{false, 60000});
}

bool MacSystemSwitches::hiddenFilesShown()
{
    const QString out = runLine(QStringLiteral("defaults read com.apple.finder AppleShowAllFiles"), true);
    blog("1--------|%@|", out);
    return out.contains(QLatin1String("TRUE"));
}

void MacSystemSwitches::setHiddenFilesShown(bool shown)
{
    runLine(shown ? QStringLiteral("defaults write com.apple.finder AppleShowAllFiles TRUE;killall Finder")
                  : QStringLiteral("defaults write com.apple.finder AppleShowAllFiles FALSE;killall Finder"));
}

void MacSystemSwitches::startScreenSaver()
{
    runLine(QStringLiteral("open -a ScreenSaverEngine.app"));
}

bool MacSystemSwitches::preventDisplaySleep(const QString& name, quint32* assertionId)
{
    // The id written here belongs to the host, which is why allowDisplaySleep gives it back to the
    // same object.
    return m_host->preventDisplaySleep(name, assertionId);
}

void MacSystemSwitches::allowDisplaySleep(quint32 assertionId)
{
    m_host->allowDisplaySleep(assertionId);
}

void MacSystemSwitches::reportUserActivity()
{
    m_host->reportUserActivity();
}

QVariantMap MacSystemSwitches::notificationCenterPreferences() const
{
    const QString folder = m_platform.paths().homePath() + QStringLiteral("/Library/Preferences/ByHost/");
    QString file = folder;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // File names in ByHost carry a host identifier, hence the search for a substring. There is no
    // break, so a later name replaces an earlier match.
    for (const QString& entry : entries) {
        if (entry.contains(kNotificationCenter))
            file = folder + entry;
    }
    const QVariantMap preferences = PlistFile::readDictionary(file);
    blog("----%@", describe(preferences));
    return preferences;
}

bool MacSystemSwitches::doNotDisturb()
{
    const bool recorded = notificationCenterPreferences().value(QStringLiteral("doNotDisturb")).toBool();
    const QString out = runLine(QStringLiteral(
        "defaults -currentHost read ~/Library/Preferences/ByHost/com.apple.notificationcenterui "
        "doNotDisturb"));
    blog("outputString ------ %@", out);
    const int version = CommUti::getSystemVersion();
    blog("system version -----------%d", version);
    // Version 1014 uses the value from the file, 1015 the command's output. Errors are not merged
    // into that output, so a digit in an error message cannot be taken for the flag.
    const bool isOpen = version < 1015 ? recorded : out.contains(QLatin1Char('1'));
    blog("isOpen ------ %d", isOpen);
    return isOpen;
}

std::optional<bool> MacSystemSwitches::doNotDisturbRecord()
{
    const QVariantMap preferences = notificationCenterPreferences();
    // Tells "no record could be read" apart from "off": a dictionary that lacks the key still
    // gives false.
    if (preferences.isEmpty())
        return std::nullopt;
    return preferences.value(QStringLiteral("doNotDisturb")).toBool();
}

void MacSystemSwitches::setDoNotDisturb(bool on)
{
    if (!on) {
        runLine(QStringLiteral(
            "defaults -currentHost write ~/Library/Preferences/ByHost/com.apple.notificationcenterui "
            "doNotDisturb -boolean false;killall NotificationCenter"));
        return;
    }
    // In this order: the flag, its start date (now, UTC), then the restart that reads them.
    runLine(QStringLiteral(
        "defaults -currentHost write ~/Library/Preferences/ByHost/com.apple.notificationcenterui "
        "doNotDisturb -boolean true"));
    // The backticks make bash insert the time at which this line runs.
    runLine(QStringLiteral(
        "defaults -currentHost write ~/Library/Preferences/ByHost/com.apple.notificationcenterui "
        "doNotDisturbDate -date \"`date -u +\"%Y-%m-%d %H:%M:%S +000\"`\""));
    runLine(QStringLiteral("killall NotificationCenter"));
}

bool MacSystemSwitches::dockHidden()
{
    const QString out = runLine(QStringLiteral("defaults read com.apple.dock autohide"));
    if (out.isEmpty())
        blog("没有输出或者命令执行失败");
    else
        blog("dock ------ |%@|", out);
    // Errors are not merged, so an unset key gives empty output and counts as not hidden; "1"
    // gives true and "0" false.
    return !out.isEmpty() && !out.contains(QLatin1Char('0'));
}

void MacSystemSwitches::setDockHidden(bool hidden)
{
    // With "&&" the Dock is restarted only if the write succeeded.
    runLine(hidden ? QStringLiteral("defaults write com.apple.dock autohide -bool true && killall Dock")
                   : QStringLiteral("defaults write com.apple.dock autohide -bool false && killall Dock"));
}

int MacSystemSwitches::bluetoothPowerState()
{
    return m_host->bluetoothPowerState();
}

} // namespace platform
