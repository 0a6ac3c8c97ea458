// The switches on the Linux flavour, for real: GSettings through the keyfile backend in the test's
// own config folder with schemas compiled for the test (never the user's dconf), the desktop's
// D-Bus services faked on a private bus, and our nshift and blueutil helpers.

#include "tests/support/PrivateBus.h"

#include "common/StringMessage.h"
#include "platform/linux/LinuxSystemSwitches.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/toggles/SystemToggles.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Being inline, the same definition may appear in several test sources that are linked into one
// program.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Facility = platform::SystemSwitches::Facility;

// The defaults are the starting state of each test: light appearance, hidden files not shown,
// banners on (so do not disturb is off) and night light off. The dock and desktop icon schemas are
// kept apart so that those two switches start out unavailable.
const char* const kSchemas = R"(<schemalist>
  <enum id="org.gnome.desktop.GDesktopColorScheme">
    <value nick="default" value="0"/><value nick="prefer-dark" value="1"/><value nick="prefer-light" value="2"/>
  </enum>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" enum="org.gnome.desktop.GDesktopColorScheme"><default>'default'</default></key>
  </schema>
  <schema id="org.gtk.Settings.FileChooser" path="/org/gtk/settings/file-chooser/">
    <key name="show-hidden" type="b"><default>false</default></key>
  </schema>
  <schema id="org.gtk.gtk4.Settings.FileChooser" path="/org/gtk/gtk4/settings/file-chooser/">
    <key name="show-hidden" type="b"><default>false</default></key>
  </schema>
  <schema id="org.gnome.desktop.notifications" path="/org/gnome/desktop/notifications/">
    <key name="show-banners" type="b"><default>true</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.color" path="/org/gnome/settings-daemon/plugins/color/">
    <key name="night-light-enabled" type="b"><default>false</default></key>
  </schema>
</schemalist>
)";

// The key has the opposite sense of the switch: dock-fixed true means the dock stays visible, so
// hiding it writes false.
const char* const kDockSchema = R"(<schemalist>
  <schema id="org.gnome.shell.extensions.dash-to-dock" path="/org/gnome/shell/extensions/dash-to-dock/">
    <key name="dock-fixed" type="b"><default>true</default></key>
  </schema>
</schemalist>
)";

// The desktop icons switch covers three keys. They all start true, which reads as not hidden.
const char* const kDesktopIconsSchema = R"(<schemalist>
  <schema id="org.gnome.shell.extensions.ding" path="/org/gnome/shell/extensions/ding/">
    <key name="show-home" type="b"><default>true</default></key>
    <key name="show-trash" type="b"><default>true</default></key>
    <key name="show-volumes" type="b"><default>true</default></key>
  </schema>
</schemalist>
)";

// The file has to be written before the compiler runs over the folder, and its name must end in
// .gschema.xml or glib-compile-schemas passes over it. The result is true only when the compiler
// exits with 0.
bool compileSchemas(const QString& dir, const QString& fileName, const char* xml)
{
    TestEnv::writeFile(dir + "/" + fileName, xml);
    return QProcess::execute("glib-compile-schemas", {dir}) == 0;
}

// An exit code of -1 stands for a program that did not start, crashed or ran out of time, so it
// cannot be mistaken for a real code such as 0 or 2.
struct Result {
    int exitCode = -1;
    QString out, err;
};

Result run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Result r;
    // The wait also returns false when the program could not be started. The kill and the second
    // wait make sure no child is still running when the QProcess is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(-1);
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1. Both
    // outputs are trimmed, which lets tests compare them without the final newline.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// What an independent reader of the settings sees.
QString gsettingsGet(const QString& schema, const QString& key, const QString& schemaDir = {})
{
    // Extension schemas are not in the folder named by GSETTINGS_SCHEMA_DIR, so gsettings has to
    // be told where to find them.
    QStringList args;
    if (!schemaDir.isEmpty())
        args << "--schemadir" << schemaDir;
    return run("gsettings", args << "get" << schema << key).out;
}

// The schemas, the environment and the bus are made once for the suite, while the key file and the
// switches are renewed for each test. The bus and its call log thus carry over from test to test,
// so checks on the log look at its last entry or at what was added since a remembered position.
class LinuxToggles : public ::testing::Test {
protected:
    // GLib picks its settings backend and default schema source once per process, so the variables
    // must be set before anything here touches GSettings. Programs started by the tests inherit
    // them and so see the same settings.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString schemas = s_dir->filePath("schemas");
        // This folder stays empty: as the only entry in XDG_DATA_DIRS it keeps the machine's
        // installed schemas out of the lookup.
        QDir().mkpath(s_dir->filePath("data"));
        ASSERT_TRUE(compileSchemas(schemas, "test.gschema.xml", kSchemas));
        // Only our schemas, and settings kept in a key file below the test's config folder.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(s_dir->filePath("data")));
        // The folder does not exist, so the machine's own radio switches cannot influence the
        // Bluetooth results.
        qputenv("BRINDLE_RFKILL_ROOT", QFile::encodeName(s_dir->filePath("no-rfkill")));
        s_bus = new PrivateBus(s_dir->path());
        ASSERT_FALSE(s_bus->address().isEmpty());
        // One private bus carries the screen saver, BlueZ and portal services, which is why it
        // serves as both session and system bus in these tests.
        ASSERT_TRUE(
            s_bus->startServices(QStringLiteral(FAKE_SERVICES), {"--screensaver", "--bluez", "--portal"}));
        // blueutil finds BlueZ on the system bus: here, the private one.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", s_bus->address().toUtf8());
    }
    // The bus was given the folder's path, so it goes before the folder is removed.
    static void TearDownTestSuite()
    {
        delete s_bus;
        s_bus = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        m_platform = fake::installPlatform();
        m_platform.system->gestaltAnswers = {
            {platform::fourCC("sys1"), 26}, {platform::fourCC("sys2"), 0}, {platform::fourCC("sys3"), 0}};
        // With the key file gone, every setting falls back to its schema default. This is done
        // before the new switches are made, so they do not start from the previous test's values.
        QFile::remove(keyFile());
        m_switches = install(s_bus->address(), s_bus->address());
    }

    // Gives back an inhibition that a failed check may have left held, so that it does not leak
    // into the next test's bus log.
    void TearDown() override { m_toggles.setKeepAwake(false); }

    // The platform owns the switches, and setting new ones destroys the old. The returned pointer
    // is valid only until the next install(), so a test that drops the result must not use
    // m_switches afterwards.
    platform::LinuxSystemSwitches* install(const QString& session, const QString& system)
    {
        auto switches = std::make_unique<platform::LinuxSystemSwitches>(platform::current(), session, system);
        auto* raw = switches.get();
        platform::current().setSystemSwitches(std::move(switches));
        return raw;
    }
    static QString keyFile()
    {
        // The place where GLib's keyfile backend stores its settings below the user's config
        // folder.
        return qEnvironmentVariable("XDG_CONFIG_HOME") + "/glib-2.0/settings/keyfile";
    }
    // A file that does not exist yet reads as empty, which is the normal case before the first
    // write.
    static QByteArray keyFileText()
    {
        QFile f(keyFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A shell extension's schemas in the user's extension folder.
    static QString installExtension(const QString& uuid, const char* xml)
    {
        const QString dir =
            qEnvironmentVariable("XDG_DATA_HOME") + "/gnome-shell/extensions/" + uuid + "/schemas";
        // EXPECT is used because ASSERT needs a function that returns void. The returned folder is
        // what gsettingsGet() takes as its schema folder.
        EXPECT_TRUE(compileSchemas(dir, "extension.gschema.xml", xml));
        return dir;
    }

    static QTemporaryDir* s_dir;
    static PrivateBus* s_bus;
    fake::Installed m_platform{};
    platform::LinuxSystemSwitches* m_switches = nullptr;
    // Built with the fixture, before SetUp() installs the platform and its switches. Tests also
    // install new switches under it and expect its next call to use them.
    SystemToggles m_toggles;
};

QTemporaryDir* LinuxToggles::s_dir = nullptr;
PrivateBus* LinuxToggles::s_bus = nullptr;

TEST_F(LinuxToggles, SettingsRoundTripThroughTheKeyFileBackend)
{
    auto& s = platform::current().systemSwitches();
    EXPECT_FALSE(s.darkAppearance());
    s.setDarkAppearance(true);
    // Read back through the settings portal.
    EXPECT_TRUE(s.darkAppearance());
    // The portal's call log proves the way the value was read; the gsettings and key file checks
    // below prove where it was written.
    EXPECT_EQ(s_bus->calls().constLast(), "Read org.freedesktop.appearance color-scheme");
    EXPECT_EQ(gsettingsGet("org.gnome.desktop.interface", "color-scheme"), "'prefer-dark'");
    // The key file names a group after the schema's path, without the outer slashes, not after the
    // schema's id.
    EXPECT_TRUE(keyFileText().contains("[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'"))
        << keyFileText().toStdString();
    // Turning dark mode off writes 'default' and not 'prefer-light', so the desktop's own
    // preference applies again.
    s.setDarkAppearance(false);
    EXPECT_EQ(gsettingsGet("org.gnome.desktop.interface", "color-scheme"), "'default'");

    s.setHiddenFilesShown(true);
    EXPECT_TRUE(s.hiddenFilesShown());
    // GTK 3 and GTK 4 file choosers have separate schemas, and one switch must write both of them.
    EXPECT_EQ(gsettingsGet("org.gtk.Settings.FileChooser", "show-hidden"), "true");
    EXPECT_EQ(gsettingsGet("org.gtk.gtk4.Settings.FileChooser", "show-hidden"), "true");

    EXPECT_FALSE(s.doNotDisturb());
    // The record is an optional, so a known "off" is told apart from having no record at all.
    EXPECT_EQ(s.doNotDisturbRecord(), std::optional<bool>(false));
    s.setDoNotDisturb(true);
    EXPECT_TRUE(s.doNotDisturb());
    // Do not disturb is the reverse of show-banners: on writes false, off means true.
    EXPECT_EQ(gsettingsGet("org.gnome.desktop.notifications", "show-banners"), "false");
}

TEST_F(LinuxToggles, ClicksReadTheSettingAgainBeforeChoosing)
{
    m_toggles.setShowAllFiles();
    EXPECT_TRUE(m_toggles.getShowAllFiles());
    // Changed elsewhere: the next click follows the setting, not what was shown.
    run("gsettings", {"set", "org.gtk.Settings.FileChooser", "show-hidden", "false"});
    // The setting is false again although the last state shown was true. Flipping the shown state
    // would give false; reading first gives false and then sets true, which the next line checks.
    m_toggles.setShowAllFiles();
    EXPECT_TRUE(m_toggles.getShowAllFiles());
    m_toggles.setDoNotDisturb();
    EXPECT_TRUE(m_toggles.getDoNotDisturb());
    m_toggles.setDoNotDisturb();
    EXPECT_FALSE(m_toggles.getDoNotDisturb());
    m_toggles.updateDarkMode();
    EXPECT_TRUE(m_toggles.isDarkAppearance());
}

// Each call flips the openNight record and also runs nshift, which writes the desktop's key. The
// return value tells of success and not of the new state, since it is true for turning off as
// well.
TEST_F(LinuxToggles, NightLightKeepsTheRecordAndSetsTheDesktopThroughNshift)
{
    StringMessage::setValue("openNight", false);
    EXPECT_TRUE(m_toggles.unavailableReason(SystemToggles::NightLight).isEmpty());
    EXPECT_TRUE(m_toggles.setNightLight());
    EXPECT_TRUE(StringMessage::value("openNight").toBool());
    EXPECT_EQ(gsettingsGet("org.gnome.settings-daemon.plugins.color", "night-light-enabled"), "true");
    EXPECT_TRUE(m_toggles.setNightLight());
    EXPECT_FALSE(StringMessage::value("openNight").toBool());
    EXPECT_EQ(gsettingsGet("org.gnome.settings-daemon.plugins.color", "night-light-enabled"), "false");
}

// 50 switches night light on and 0 switches it off. Exit code 2 covers no argument, a value above
// 100, a negative value, trailing letters and a second argument.
TEST_F(LinuxToggles, NshiftTakesAStrengthAndRefusesAnythingElse)
{
    const QString nshift = QStringLiteral(BRINDLE_RESOURCE_DIR "/nshift");
    EXPECT_EQ(run(nshift, {"50"}).exitCode, 0);
    EXPECT_EQ(gsettingsGet("org.gnome.settings-daemon.plugins.color", "night-light-enabled"), "true");
    EXPECT_EQ(run(nshift, {"0"}).exitCode, 0);
    EXPECT_EQ(gsettingsGet("org.gnome.settings-daemon.plugins.color", "night-light-enabled"), "false");
    for (const QStringList& bad :
         {QStringList{}, QStringList{"101"}, QStringList{"-1"}, QStringList{"5x"}, QStringList{"1", "2"}})
        EXPECT_EQ(run(nshift, bad).exitCode, 2) << bad.join(' ').toStdString();
}

TEST_F(LinuxToggles, ExtensionsAreFoundInTheirOwnFolders)
{
    EXPECT_FALSE(m_toggles.unavailableReason(SystemToggles::DesktopIcons).isEmpty());
    const QString dock = installExtension("dash-to-dock@micxgx.gmail.com", kDockSchema);
    const QString icons = installExtension("ding@rastersoft.com", kDesktopIconsSchema);
    // The switches from SetUp() were made before the extensions existed, so new ones are installed
    // to look for the schema folders again.
    m_switches = install(s_bus->address(), s_bus->address());
    EXPECT_TRUE(m_toggles.unavailableReason(SystemToggles::DockHide).isEmpty());
    EXPECT_TRUE(m_toggles.unavailableReason(SystemToggles::DesktopIcons).isEmpty());

    m_toggles.setDockHide(true);
    EXPECT_TRUE(m_toggles.getDockHide());
    // A separate program reads the value with the extension's own schema folder, and false is
    // right here because the key says "fixed", not "hidden".
    EXPECT_EQ(gsettingsGet("org.gnome.shell.extensions.dash-to-dock", "dock-fixed", dock), "false");

    // True from this getter means the icons are hidden: it is false at first, and after one click
    // all three keys are false.
    EXPECT_FALSE(m_toggles.getShowDesktopIcon());
    m_toggles.setShowDesktopIcon();
    EXPECT_TRUE(m_toggles.getShowDesktopIcon());
    for (const char* key : {"show-home", "show-trash", "show-volumes"})
        EXPECT_EQ(gsettingsGet("org.gnome.shell.extensions.ding", key, icons), "false") << key;
    m_toggles.setShowDesktopIcon();
    EXPECT_FALSE(m_toggles.getShowDesktopIcon());
    // SetUp() resets the key file but not this folder. Left in place, it would make the dock and
    // icon switches available to later tests that expect them not to be.
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/gnome-shell").removeRecursively();
}

TEST_F(LinuxToggles, KeepAwakeHoldsANewInhibitionPerTurnOn)
{
    // The log is shared by the whole suite, so only the calls made after this point are compared.
    const int before = s_bus->calls().size();
    m_toggles.setKeepAwake(true);
    m_toggles.setKeepAwake(false);
    m_toggles.setKeepAwake(true);
    EXPECT_TRUE(m_toggles.isKeepAwake());
    m_toggles.setKeepAwake(false);
    // Each turn-on gets a new cookie, and the release must name that same cookie. The numbers 1
    // and 2 hold only while no earlier test in the suite takes an inhibition; a test added above
    // that does so shifts them.
    EXPECT_EQ(s_bus->calls().mid(before),
              (QStringList{"Inhibit BrindleMac PreventUserIdleDisplaySleep -> 1", "UnInhibit 1",
                           "Inhibit BrindleMac PreventUserIdleDisplaySleep -> 2", "UnInhibit 2"}));
}

TEST_F(LinuxToggles, AnInhibitionStillHeldIsReleasedWhenTheSwitchesGo)
{
    quint32 id = 0;
    ASSERT_TRUE(m_switches->preventDisplaySleep("PreventUserIdleDisplaySleep", &id));
    const QString inhibit = s_bus->calls().constLast();
    // The cookie is the last word of the log entry: an entry ending in "-> 3" gives "3". Reading
    // it from the log keeps this test independent of how many inhibitions came before.
    const QString cookie = inhibit.section(' ', -1);
    install(s_bus->address(), s_bus->address()); // the old switches are destroyed
    EXPECT_EQ(s_bus->calls().constLast(), "UnInhibit " + cookie);
}

TEST_F(LinuxToggles, ScreenSaverIsActivatedOverTheBus)
{
    m_toggles.startScreenSaver();
    EXPECT_EQ(s_bus->calls().constLast(), "SetActive true");
}

TEST_F(LinuxToggles, BluetoothPowerThroughBlueutilAndChangesMadeElsewhere)
{
    const QString blueutil = QStringLiteral(BRINDLE_RESOURCE_DIR "/blueutil");
    EXPECT_TRUE(m_toggles.unavailableReason(SystemToggles::Bluetooth).isEmpty());
    EXPECT_TRUE(m_toggles.getBuleIsOpen());
    EXPECT_EQ(run(blueutil, {"-p"}).out, "1");

    // The spy has to exist before the power is changed, or a signal sent during the change would
    // be lost.
    QSignalSpy changed(m_switches, &platform::SystemSwitches::bluetoothPowerChanged);
    EXPECT_TRUE(m_toggles.setBluetoothPower(false));
    // wait() notices only signals that arrive after it is called. The signal may already have come
    // while the power was being set, so the count is looked at first.
    ASSERT_TRUE(changed.count() > 0 || changed.wait(10000));
    EXPECT_FALSE(m_toggles.getBuleIsOpen());
    EXPECT_EQ(run(blueutil, {"-p"}).out, "0");

    // Someone else switches it on.
    changed.clear();
    QDBusMessage set = QDBusMessage::createMethodCall("org.bluez", "/org/bluez/hci0",
                                                      "org.freedesktop.DBus.Properties", "Set");
    // The Set method of D-Bus properties takes its value as a variant. Passing a plain bool would
    // send a different signature from the one the method has.
    set << "org.bluez.Adapter1"
        << "Powered" << QVariant::fromValue(QDBusVariant(true));
    // The change goes straight to the fake BlueZ, past the switches, so they can learn of it only
    // through the bus signal.
    ASSERT_EQ(s_bus->connection().call(set).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(changed.count() > 0 || changed.wait(10000));
    EXPECT_TRUE(m_toggles.getBuleIsOpen());
    // Any power value that blueutil does not know ends with its usage code, 2.
    EXPECT_EQ(run(blueutil, {"-p", "maybe"}).exitCode, 2);
}

TEST_F(LinuxToggles, MissingFacilitiesAreReportedWithTheirReasons)
{
    // A socket path that nothing listens on, so connecting to either bus fails.
    const QString nowhere = "unix:path=" + s_dir->filePath("no-such-bus");
    install(nowhere, nowhere);
    struct Case {
        Facility facility;
        bool available;
    };
    // Keep-awake and Bluetooth need a bus and go away with it. The icons and the dock lack their
    // extension schemas, while the last four still work through GSettings and the nshift helper.
    const Case cases[] = {{Facility::DesktopIcons, false}, {Facility::DockHide, false},
                          {Facility::KeepAwake, false},    {Facility::Bluetooth, false},
                          {Facility::DarkMode, true},      {Facility::HiddenFiles, true},
                          {Facility::DoNotDisturb, true},  {Facility::NightLight, true}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::current().systemSwitches().unavailableReason(c.facility).isEmpty(), c.available)
            << int(c.facility);
    EXPECT_TRUE(
        platform::current().systemSwitches().unavailableReason(Facility::KeepAwake).contains("会话总线"));
    // The request cannot be met without a session bus, so the state must stay off and not show the
    // value asked for.
    m_toggles.setKeepAwake(true);
    EXPECT_FALSE(m_toggles.isKeepAwake());
}

TEST_F(LinuxToggles, BluetoothFallsBackToRfkill)
{
    const QString root = s_dir->filePath("rfkill");
    // The first device is a wireless network card, so picking a device without looking at its type
    // would find the wrong one.
    TestEnv::writeFile(root + "/rfkill0/type", "wlan\n");
    TestEnv::writeFile(root + "/rfkill1/type", "bluetooth\n");
    // Soft block 1 means the radio is blocked, which reads as Bluetooth off; with both blocks at 0
    // it reads as on.
    TestEnv::writeFile(root + "/rfkill1/soft", "1\n");
    TestEnv::writeFile(root + "/rfkill1/hard", "0\n");
    qputenv("BRINDLE_RFKILL_ROOT", QFile::encodeName(root));
    const QString nowhere = "unix:path=" + s_dir->filePath("no-such-bus");
    // The session bus still works, but BlueZ cannot be reached on the system bus, which leaves
    // rfkill as the source.
    install(s_bus->address(), nowhere);
    EXPECT_TRUE(m_toggles.unavailableReason(SystemToggles::Bluetooth).isEmpty());
    EXPECT_FALSE(m_toggles.getBuleIsOpen());
    // Only the file changes and no switches are installed again, so the state has to be read anew
    // on each call.
    TestEnv::writeFile(root + "/rfkill1/soft", "0\n");
    EXPECT_TRUE(m_toggles.getBuleIsOpen());

    // The suite's environment points to the private bus, where the fake BlueZ would answer. This
    // child gets a dead system bus address of its own, while it inherits the rfkill folder set
    // above.
    QProcess blueutil;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
    blueutil.setProcessEnvironment(env);
    blueutil.start(QStringLiteral(BRINDLE_RESOURCE_DIR "/blueutil"), {"-p"});
    ASSERT_TRUE(blueutil.waitForFinished(60000));
    EXPECT_EQ(blueutil.readAllStandardOutput().trimmed(), "1");
    // The variable holds for the whole process, so it is put back for the tests that follow.
    qputenv("BRINDLE_RFKILL_ROOT", QFile::encodeName(s_dir->filePath("no-rfkill")));
}

// Runs the real program on its Linux platform against the fakes: the private bus stands in for the
// session bus as well, its address being held in the system bus variable. The settings environment
// is inherited, so what the program writes can be checked here with gsettings.
Result brindle(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRINDLE_RESOURCE_DIR", fake::isolatedResourceDir());
    env.insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_BINARY_DIR "/brindle"),
            QStringList{"--platform", "linux", "toggles"} + args);
    Result r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(-1);
        return r;
    }
    r.exitCode = p.exitCode();
    // Not trimmed, unlike in run(): the output is either parsed as JSON or searched line by line.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST_F(LinuxToggles, CommandLineListsAndSetsTheSwitches)
{
    Result r = brindle({"--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).object().value("toggles").toArray();
    ASSERT_EQ(rows.size(), 9) << r.out.toStdString();
    // QMap keeps its keys sorted, so the expected names are alphabetical whatever order the
    // program prints them in.
    QMap<QString, QJsonObject> byName;
    for (const QJsonValue& v : rows)
        byName.insert(v.toObject().value("name").toString(), v.toObject());
    EXPECT_EQ(byName.keys(),
              (QStringList{"bluetooth", "dark-mode", "desktop-icons", "do-not-disturb", "dock-autohide",
                           "hidden-files", "keep-awake", "night-light", "screen-saver"}));
    // A switch that is unavailable is still listed, with its reason and the state "off", so the
    // row count stays at 9.
    EXPECT_FALSE(byName["desktop-icons"].value("available").toBool());
    EXPECT_FALSE(byName["desktop-icons"].value("reason").toString().isEmpty());
    EXPECT_EQ(byName["desktop-icons"].value("state").toString(), "off");
    EXPECT_TRUE(byName["dark-mode"].value("available").toBool());
    EXPECT_EQ(byName["dark-mode"].value("reason").toString(), "");
    EXPECT_TRUE(byName["keep-awake"].value("available").toBool());
    EXPECT_TRUE(byName["bluetooth"].value("available").toBool());

    r = brindle({"dark-mode", "on"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(gsettingsGet("org.gnome.desktop.interface", "color-scheme"), "'prefer-dark'");
    r = brindle({});
    // The multiline option lets ^ and $ match at each line, so the name and state must fill one
    // whole line of the table.
    EXPECT_TRUE(r.out.contains(QRegularExpression("^dark-mode +on$", QRegularExpression::MultilineOption)))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(
        QRegularExpression("^desktop-icons +unavailable: ", QRegularExpression::MultilineOption)));
    EXPECT_EQ(brindle({"dark-mode", "off"}).exitCode, 0);
    EXPECT_EQ(gsettingsGet("org.gnome.desktop.interface", "color-scheme"), "'default'");

    // Keep-awake is listed as available but cannot be set from here: an inhibition lasts only as
    // long as the switches that took it. Exit code 1 means a known switch that could not be set, 2
    // an unknown name or value.
    EXPECT_EQ(brindle({"keep-awake", "on"}).exitCode, 1);
    EXPECT_EQ(brindle({"desktop-icons", "on"}).exitCode, 1);
    EXPECT_EQ(brindle({"warp-drive", "on"}).exitCode, 2);
    EXPECT_EQ(brindle({"dark-mode", "maybe"}).exitCode, 2);
}

} // namespace
