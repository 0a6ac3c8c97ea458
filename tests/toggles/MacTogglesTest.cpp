// The switches on the macOS flavour: every reader and click of the table through fake defaults,
// killall, open and osascript that keep their settings in files, the per-host notification-centre
// preferences, the version gates, the night-light record with a fake nshift, a fake blueutil, and
// keep-awake against a fake host.

#include "base/Log.h"
#include "base/PlistFile.h"
#include "common/StringMessage.h"
#include "platform/linux/AppResources.h"
#include "platform/macos/MacPlatform.h"
#include "platform/macos/MacSystemSwitches.h"
#include "tests/support/FakeSystemSwitches.h"
#include "tests/support/TestEnv.h"
#include "tools/toggles/SystemToggles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Toggle = SystemToggles::Toggle;

// Each test gets its own system root, command folder and settings store below m_dir. The fake
// commands append their argument line to one shared log, and commands() reads that log and deletes
// it, so an expectation covers what ran since the previous call, reads made by the checks
// themselves included.
class MacToggles : public ::testing::Test {
protected:
    // Set once before the suite's first test, because the variable has to be in place before
    // anything opens a system bus connection. It stays set for the rest of the process.
    static void SetUpTestSuite()
    {
        // The host's Bluetooth watch must not reach a real system bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/brindle-test-bus");
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.filePath("root");
        m_bin = m_dir.filePath("bin");
        m_store = m_dir.filePath("store");
        m_resources = m_dir.filePath("Resources");
        QDir().mkpath(m_store);
        QDir().mkpath(m_resources);
        // The starting version puts the tests on the 10.15 path. A test that needs another one
        // writes the plist again, even after m_toggles exists.
        setVersion("10.15.7");
        // Both paths are pasted between single quotes into shell text, so a folder name with a
        // single quote in it would break the scripts.
        const QByteArray log = QFile::encodeName(logPath());
        // A setting's file is the last part of the domain, then ".host" after -currentHost, then
        // the key. "write com.apple.dock autohide -bool true" stores 1 in com.apple.dock.autohide,
        // while "write com.apple.finder CreateDesktop FALSE" has no type flag, so its fourth
        // argument is stored as it stands. Reading a key with no file prints an error and exits 1,
        // which is how an unset default looks.
        const QByteArray store = QFile::encodeName(m_store);
        // defaults keeps each value in a file of its own; booleans read back as 1 and 0.
        TestEnv::writeScript(
            m_bin, "defaults",
            "echo \"defaults $*\" >> '" + log +
                "'\n"
                "host=''; if [ \"$1\" = -currentHost ]; then host=.host; shift; fi\n"
                "f='" +
                store +
                "'/$(basename \"$2\")$host.$3\n"
                "case $1 in\n"
                "read) if [ -f \"$f\" ]; then cat \"$f\"; else echo \"The domain/default pair of ($2, $3) "
                "does not exist\" >&2; exit 1; fi;;\n"
                "write) v=$5; case $4 in -bool|-boolean) [ \"$v\" = true ] && v=1 || v=0;; -date) ;; "
                "*) v=$4;; esac; echo \"$v\" > \"$f\";;\n"
                "esac\n");
        TestEnv::writeScript(m_bin, "killall", "echo \"killall $*\" >> '" + log + "'\n");
        TestEnv::writeScript(m_bin, "open", "echo \"open $*\" >> '" + log + "'\n");
        // osascript switches the appearance the system reports.
        const QByteArray prefs = QFile::encodeName(homePath() + "/Library/Preferences");
        // This one sits under the fixture root, not in m_bin, so a lookup through the CommandPath
        // below would not find it. Its second argument is the AppleScript text: when that ends in
        // "true" the preferences get AppleInterfaceStyle Dark, otherwise an empty dictionary,
        // which reads as light.
        TestEnv::writeScript(m_root + "/usr/bin", "osascript",
                             "echo \"osascript $*\" >> '" + log +
                                 "'\n"
                                 "mkdir -p '" +
                                 prefs +
                                 "'\n"
                                 "case \"$2\" in *true) "
                                 "s='<key>AppleInterfaceStyle</key><string>Dark</string>';; *) s='';; esac\n"
                                 "echo \"<plist version=\\\"1.0\\\"><dict>$s</dict></plist>\" > '" +
                                 prefs + "/.GlobalPreferences.plist'\n");
        // The two bundled helpers live in the resources folder, where single tests overwrite or
        // delete them to provoke a failure.
        TestEnv::writeScript(m_resources, "nshift", "echo \"nshift $*\" >> '" + log + "'\n");
        TestEnv::writeScript(m_resources, "blueutil", "echo \"blueutil $*\" >> '" + log + "'\n");
        QFile::copy(QStringLiteral(BRINDLE_RESOURCE_DIR "/StringMessage.plist"),
                    m_resources + "/StringMessage.plist");

        auto p = platform::makeMacPlatform(m_root);
        // m_bin is listed first so that the fakes come before real tools of the same name.
        p->setCommands(std::make_unique<platform::CommandPath>(QStringList{m_bin, "/usr/bin", "/bin"}));
        p->setResources(std::make_unique<platform::AppResources>(m_resources, m_dir.filePath("userdata")));
        auto host = std::make_unique<fake::SystemSwitches>();
        // The raw pointer is taken before ownership moves on: host goes into the switches and the
        // switches into the platform. m_host and m_switches are therefore valid only as long as
        // that platform is.
        m_host = host.get();
        // The switches keep working with *p after p is moved into install(), since moving a
        // unique_ptr leaves the object at its address.
        auto switches = std::make_unique<platform::MacSystemSwitches>(*p, std::move(host));
        m_switches = switches.get();
        p->setSystemSwitches(std::move(switches));
        platform::Platform::install(std::move(p));
        // Created last, when the platform it works on is installed.
        m_toggles = std::make_unique<SystemToggles>();
    }

    void TearDown() override
    {
        // Keep-awake is ended while the toggles and the host still exist, so that a test which
        // stops half way leaves no assertion or timer behind. Tests that did not turn it on pass
        // through here too.
        m_toggles->setKeepAwake(false);
        m_toggles.reset();
    }

    // Built from USER, so it is the home inside the fixture root and differs from HOME, which the
    // notification-centre command lines use.
    QString homePath() const { return m_root + "/Users/" + qEnvironmentVariable("USER"); }
    QString logPath() const { return m_dir.filePath("commands.log"); }
    // Rewrites the version plist under the fixture root. Callers rely on the next query seeing the
    // new value.
    void setVersion(const char* version)
    {
        QVariantMap sv{{"ProductVersion", QString::fromLatin1(version)}};
        QDir().mkpath(m_root + "/System/Library/CoreServices");
        PlistFile::writeAtomically(m_root + "/System/Library/CoreServices/SystemVersion.plist", sv);
    }
    // The file argument must follow the naming of the fake defaults, for example
    // "com.apple.dock.autohide". The added newline is part of what a reader gets back and shows up
    // in the logged text.
    void setDefault(const QString& file, const QByteArray& value)
    {
        TestEnv::writeFile(m_store + "/" + file, value + "\n");
    }
    // Every command run since the last call, one line each.
    QStringList commands()
    {
        QFile f(logPath());
        QStringList lines;
        // When no command has run there is no log file, the open fails and the list is empty.
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // Removing the log is what makes the next call start from nothing. The scripts create it
        // again with their first append.
        f.remove();
        return lines;
    }
    // Stores the per-host preferences as a file, independent of the store behind the fake
    // defaults. The two can thus hold opposite values, which the Do Not Disturb tests depend on.
    void writeNotificationPreferences(const QVariantMap& values)
    {
        const QString byHost = homePath() + "/Library/Preferences/ByHost";
        QDir().mkpath(byHost);
        PlistFile::writeAtomically(byHost + "/com.apple.notificationcenterui.0F1E2D3C.plist", values);
    }

    // Declared first and so destroyed last, after m_toggles.
    QTemporaryDir m_dir;
    QString m_root, m_bin, m_store, m_resources;
    fake::SystemSwitches* m_host = nullptr;
    platform::MacSystemSwitches* m_switches = nullptr;
    std::unique_ptr<SystemToggles> m_toggles;
};

// One row of the reader table: put the value in the store, then compare the state the toggle
// reports.
struct ReaderCase {
    const char* name;
    Toggle toggle;
    const char* file;  // the setting's file in the fake store; null for none
    const char* value; // its value
    bool expected;
};

class MacReaders : public MacToggles, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(MacReaders, ReadTheSettingAsTheTableSays)
{
    const ReaderCase& c = GetParam();
    // Without a file the fake defaults fails, so these rows check that an unset setting counts as
    // off.
    if (c.file)
        setDefault(QString::fromLatin1(c.file), c.value);
    EXPECT_EQ(m_toggles->state(c.toggle), c.expected);
}

// The desktop icon switch is inverted: it is on when icons are hidden, so CreateDesktop "FALSE"
// expects true and an unset value expects false. Finder rows hold the words TRUE and FALSE and
// Dock rows 1 and 0, matching what the respective write commands leave in the store. The row name
// becomes the test's suffix, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, MacReaders,
    ::testing::Values(ReaderCase{"IconsHidden", SystemToggles::DesktopIcons, "com.apple.finder.CreateDesktop",
                                 "FALSE", true},
                      ReaderCase{"IconsShown", SystemToggles::DesktopIcons, "com.apple.finder.CreateDesktop",
                                 "TRUE", false},
                      ReaderCase{"IconsUnset", SystemToggles::DesktopIcons, nullptr, nullptr, false},
                      ReaderCase{"HiddenFilesShown", SystemToggles::HiddenFiles,
                                 "com.apple.finder.AppleShowAllFiles", "TRUE", true},
                      ReaderCase{"HiddenFilesHidden", SystemToggles::HiddenFiles,
                                 "com.apple.finder.AppleShowAllFiles", "FALSE", false},
                      ReaderCase{"DockHidden", SystemToggles::DockHide, "com.apple.dock.autohide", "1", true},
                      ReaderCase{"DockShown", SystemToggles::DockHide, "com.apple.dock.autohide", "0", false},
                      ReaderCase{"DockUnset", SystemToggles::DockHide, nullptr, nullptr, false},
                      ReaderCase{"ScreenSaverNeverOn", SystemToggles::ScreenSaver, nullptr, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MacToggles, ReadersLogWhatTheySaw)
{
    // Stored as "FALSE" plus a newline, which is why the expected log line has a line break before
    // its closing bar.
    setDefault("com.apple.finder.CreateDesktop", "FALSE");
    Log::Capture log;
    m_toggles->getShowDesktopIcon();
    // Nothing is stored for the Dock yet, so the command fails and this call gives the second
    // expected line, the message about missing output or a failed command. The same call after the
    // next setDefault logs the value instead.
    m_toggles->getDockHide();
    setDefault("com.apple.dock.autohide", "1");
    m_toggles->getDockHide();
    m_host->bluetooth = 1;
    m_toggles->getBuleIsOpen();
    EXPECT_EQ(log.lines(), (QStringList{"1--------|FALSE\n|", "没有输出或者命令执行失败", "dock ------ |1\n|",
                                        "blue-------1"}));
}

TEST_F(MacToggles, DarkModeFollowsTheInterfaceStyleAndTheScriptSwitchesIt)
{
    // No global preferences file has been written yet, and that counts as light.
    EXPECT_FALSE(m_toggles->getDarkMode());
    Log::Capture log;
    // The first click asks for dark because the current state is light. The fake osascript then
    // writes the preferences file, so the following reads see a real change and the second click
    // goes the other way.
    m_toggles->updateDarkMode();
    EXPECT_TRUE(m_toggles->getDarkMode());
    EXPECT_TRUE(m_toggles->isDarkAppearance());
    m_toggles->updateDarkMode();
    EXPECT_FALSE(m_toggles->getDarkMode());
    // Two lines for two clicks: the readers in between take the style from the file and run no
    // command.
    EXPECT_EQ(
        commands(),
        (QStringList{
            "osascript -e tell application \"System Events\" to tell appearance preferences to set dark "
            "mode to true",
            "osascript -e tell application \"System Events\" to tell appearance preferences to set dark "
            "mode to false"}));
    EXPECT_EQ(log.lines().count("----------------------updateDarkMode"), 2);
}

// The Finder switches choose their command from the setting read again, not from the picture.
TEST_F(MacToggles, FinderClicksRunTheTableCommandsChosenFromTheSetting)
{
    // A stored TRUE means icons are shown, so the first click has to write FALSE and the second,
    // reading that FALSE, has to write TRUE.
    setDefault("com.apple.finder.CreateDesktop", "TRUE");
    m_toggles->setShowDesktopIcon();
    EXPECT_TRUE(m_toggles->getShowDesktopIcon());
    m_toggles->setShowDesktopIcon();
    EXPECT_FALSE(m_toggles->getShowDesktopIcon());
    // AppleShowAllFiles is still unset here. The failed read counts as hidden, and the click
    // writes TRUE.
    m_toggles->setShowAllFiles();
    EXPECT_TRUE(m_toggles->getShowAllFiles());
    m_toggles->setShowAllFiles();
    // A click is three lines, a read, a write and a Finder restart, and each check of the state
    // adds one more read. Three clicks with a check and a last one without give 4 + 4 + 4 + 3 = 15
    // lines.
    const QStringList expected = {"defaults read com.apple.finder CreateDesktop",
                                  "defaults write com.apple.finder CreateDesktop FALSE",
                                  "killall Finder",
                                  "defaults read com.apple.finder CreateDesktop",
                                  "defaults read com.apple.finder CreateDesktop",
                                  "defaults write com.apple.finder CreateDesktop TRUE",
                                  "killall Finder",
                                  "defaults read com.apple.finder CreateDesktop",
                                  "defaults read com.apple.finder AppleShowAllFiles",
                                  "defaults write com.apple.finder AppleShowAllFiles TRUE",
                                  "killall Finder",
                                  "defaults read com.apple.finder AppleShowAllFiles",
                                  "defaults read com.apple.finder AppleShowAllFiles",
                                  "defaults write com.apple.finder AppleShowAllFiles FALSE",
                                  "killall Finder"};
    EXPECT_EQ(commands(), expected);
}

TEST_F(MacToggles, DockCommandsAreAwaitedAndReadBack)
{
    // The Dock setter is told the wanted state, so unlike the Finder clicks it reads nothing
    // first. The getter directly after it would see the old or missing value if the write were
    // still running.
    m_toggles->setDockHide(true);
    EXPECT_TRUE(m_toggles->getDockHide());
    m_toggles->setDockHide(false);
    EXPECT_FALSE(m_toggles->getDockHide());
    EXPECT_EQ(commands(), (QStringList{"defaults write com.apple.dock autohide -bool true", "killall Dock",
                                       "defaults read com.apple.dock autohide",
                                       "defaults write com.apple.dock autohide -bool false", "killall Dock",
                                       "defaults read com.apple.dock autohide"}));
}

TEST_F(MacToggles, ScreenSaverOpensTheEngine)
{
    m_toggles->startScreenSaver();
    EXPECT_EQ(commands(), QStringList{"open -a ScreenSaverEngine.app"});
    // Starting the screen saver is an action without a lasting state, so the switch reads off
    // afterwards.
    EXPECT_FALSE(m_toggles->state(SystemToggles::ScreenSaver));
}

// One row gives both sources a value, and the version decides which of them must win.
struct DndCase {
    const char* name;
    const char* version;
    bool fileValue;
    const char* commandOutput; // the per-host default, null for none
    bool expected;
};

class MacDoNotDisturb : public MacToggles, public ::testing::WithParamInterface<DndCase> {};

// In each row the file and the command disagree, a missing default counting as off, so reading the
// wrong source gives the wrong answer.
TEST_P(MacDoNotDisturb, ReadsTheFileBefore1015AndTheCommandFrom1015)
{
    const DndCase& c = GetParam();
    setVersion(c.version);
    writeNotificationPreferences({{"doNotDisturb", c.fileValue}});
    if (c.commandOutput)
        setDefault("com.apple.notificationcenterui.host.doNotDisturb", c.commandOutput);
    Log::Capture log;
    EXPECT_EQ(m_toggles->getDoNotDisturb(), c.expected);
    // The command runs on 10.14 as well, where its answer does not decide the result.
    EXPECT_EQ(commands(),
              QStringList{"defaults -currentHost read " + qEnvironmentVariable("HOME") +
                          "/Library/Preferences/ByHost/com.apple.notificationcenterui doNotDisturb"});
    EXPECT_TRUE(log.contains(QStringLiteral("isOpen ------ %1").arg(int(c.expected))));
    // The file's content is logged in each row too, even from 10.15 on, where the command decides.
    EXPECT_TRUE(log.contains(QStringLiteral("----{doNotDisturb = %1;}").arg(c.fileValue ? "true" : "false")));
}

// "10.14.6" must fall below the limit and "10.15", with no third number, must already reach it.
INSTANTIATE_TEST_SUITE_P(Versions, MacDoNotDisturb,
                         ::testing::Values(DndCase{"FileOn1014", "10.14.6", true, "0", true},
                                           DndCase{"FileOff1014", "10.14.6", false, "1", false},
                                           DndCase{"CommandOn1015", "10.15", false, "1", true},
                                           DndCase{"CommandOff1015", "10.15", true, "0", false},
                                           DndCase{"NoDefault1015", "10.15", true, nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The click and the reader use different sources at 10.15.7: the click takes its direction from
// the file, the reader from the per-host default. The fake commands change only the latter, so the
// test rewrites the file itself between clicks.
TEST_F(MacToggles, DoNotDisturbClickDecidesFromThePreferencesFile)
{
    // "~" is the home of the shell that runs the line.
    const QString byHost =
        qEnvironmentVariable("HOME") + "/Library/Preferences/ByHost/com.apple.notificationcenterui";
    const QStringList off = {"defaults -currentHost write " + byHost + " doNotDisturb -boolean false",
                             "killall NotificationCenter"};
    // No preferences file: off.
    m_toggles->setDoNotDisturb();
    EXPECT_EQ(commands(), off);
    // Recorded off: the three turn-on commands, in order.
    writeNotificationPreferences({{"doNotDisturb", false}});
    m_toggles->setDoNotDisturb();
    const QStringList on = commands();
    // The lines below index the list up to 2, so the test has to stop here if it is shorter.
    ASSERT_EQ(on.size(), 3);
    EXPECT_EQ(on[0], "defaults -currentHost write " + byHost + " doNotDisturb -boolean true");
    EXPECT_TRUE(on[1].startsWith("defaults -currentHost write " + byHost + " doNotDisturbDate -date "));
    // The time differs from run to run, so only its form is checked, down to the three-digit
    // "+000" that must end the line.
    EXPECT_TRUE(QRegularExpression(" -date \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+000$")
                    .match(on[1])
                    .hasMatch())
        << on[1].toStdString();
    EXPECT_EQ(on[2], "killall NotificationCenter");
    // The file still says false here. The true comes from the 1 that the turn-on command stored.
    EXPECT_TRUE(m_toggles->getDoNotDisturb());
    // Drops the read logged by the check above, which would otherwise appear before the turn-off
    // commands.
    commands();
    // Recorded on: off.
    writeNotificationPreferences({{"doNotDisturb", true}});
    m_toggles->setDoNotDisturb();
    EXPECT_EQ(commands(), off);
    EXPECT_FALSE(m_toggles->getDoNotDisturb());
}

// The same object answers differently after the plist changes, so the version may not be
// remembered between calls. 10.14 itself is the first version let through.
TEST_F(MacToggles, NightLightNeeds1014)
{
    setVersion("10.13.6");
    EXPECT_FALSE(m_toggles->unavailableReason(SystemToggles::NightLight).isEmpty());
    setVersion("10.14");
    EXPECT_TRUE(m_toggles->unavailableReason(SystemToggles::NightLight).isEmpty());
}

TEST_F(MacToggles, NightLightWritesTheRecordAndRunsNshift)
{
    // The record decides the direction of the click, so it needs a known start.
    StringMessage::setValue("openNight", false);
    EXPECT_TRUE(m_toggles->setNightLight());
    EXPECT_TRUE(StringMessage::value("openNight").toBool());
    EXPECT_TRUE(m_toggles->getIsOpenNight());
    // The result tells whether the command worked, not whether night light is on: this click
    // returns true and leaves the record false.
    EXPECT_TRUE(m_toggles->setNightLight());
    EXPECT_FALSE(StringMessage::value("openNight").toBool());
    // Turning on passes 50 and turning off passes 0.
    EXPECT_EQ(commands(), (QStringList{"nshift 50", "nshift 0"}));
}

// The record may change only after nshift has succeeded. Both ways to fail are tried, a helper
// that exits with 1 and a helper that is not there, and each must return false and keep the record
// off.
TEST_F(MacToggles, AFailedNshiftLeavesTheRecordAsItWas)
{
    StringMessage::setValue("openNight", false);
    TestEnv::writeScript(m_resources, "nshift", "exit 1\n");
    EXPECT_FALSE(m_toggles->setNightLight());
    EXPECT_FALSE(m_toggles->getIsOpenNight());
    QFile::remove(m_resources + "/nshift");
    EXPECT_FALSE(m_toggles->setNightLight());
    EXPECT_FALSE(m_toggles->getIsOpenNight());
}

TEST_F(MacToggles, BluetoothRunsBlueutilAndReadsTheController)
{
    EXPECT_TRUE(m_toggles->setBluetoothPower(true));
    EXPECT_TRUE(m_toggles->setBluetoothPower(false));
    EXPECT_EQ(commands(), (QStringList{"blueutil -p 1", "blueutil -p 0"}));
    // The fake blueutil does not touch the controller state, so the test sets it by hand. Reading
    // goes through the host and switching through the helper.
    m_host->bluetooth = 1;
    EXPECT_TRUE(m_toggles->getBuleIsOpen());
    // A non-zero exit of the helper must come back as false.
    TestEnv::writeScript(m_resources, "blueutil", "exit 1\n");
    EXPECT_FALSE(m_toggles->setBluetoothPower(true));
}

TEST_F(MacToggles, KeepAwakeCreatesAnAssertionPerTurnOnAndReleasesItPerTurnOff)
{
    Log::Capture log;
    m_toggles->setKeepAwake(true);
    m_toggles->setKeepAwake(false);
    m_toggles->setKeepAwake(true);
    EXPECT_TRUE(m_toggles->isKeepAwake());
    m_toggles->setKeepAwake(false);
    // The fake host hands out a new id for each assertion, 100 and then 101. Each release must
    // name the id of its own turn-on, otherwise an assertion would stay held.
    EXPECT_EQ(m_host->calls,
              (QStringList{"preventDisplaySleep PreventUserIdleDisplaySleep", "allowDisplaySleep 100",
                           "preventDisplaySleep PreventUserIdleDisplaySleep", "allowDisplaySleep 101"}));
    EXPECT_TRUE(m_host->heldAssertions.isEmpty());
    EXPECT_EQ(log.lines().count("prevent sleep!"), 2);
}

TEST_F(MacToggles, KeepAwakeStaysOffWhenTheAssertionIsRefused)
{
    m_host->refuseAssertion = true;
    m_toggles->setKeepAwake(true);
    // The switch reports whether an assertion is held, not what was last asked for.
    EXPECT_FALSE(m_toggles->isKeepAwake());
}

// On 10.7 the timer takes the place of the assertion, so the host must see neither a create nor a
// release call.
TEST_F(MacToggles, KeepAwakeUpTo107ReportsActivityOnATimer)
{
    setVersion("10.7.5");
    m_toggles->setKeepAwake(true);
    EXPECT_TRUE(m_toggles->isActivityTimerActive());
    EXPECT_TRUE(m_host->calls.isEmpty());
    m_toggles->setKeepAwake(false);
    EXPECT_FALSE(m_toggles->isActivityTimerActive());
    EXPECT_TRUE(m_host->calls.isEmpty());
}

} // namespace
