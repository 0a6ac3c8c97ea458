// The tray's quick panel: opening and hiding, the master volume rules, the brightness helper and
// its reading, the settings application of both flavours, and quitting.

#include "base/Log.h"
#include "monitor/BrightnessListing.h"
#include "monitor/LightViewController.h"
#include "monitor/MasterVolume.h"
#include "monitor/SonderViewController.h"
#include "monitor/StatusBarView.h"
#include "monitor/StatusBarViewDelegate.h"
#include "monitor/StatusView.h"
#include "platform/CommandPath.h"
#include "platform/linux/LinuxSettingsApplication.h"
#include "platform/linux/PulseAudioHardware.h"
#include "platform/macos/MacPlatform.h"
#include "platform/macos/MacSettingsApplication.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "widgets/BarSlider.h"
#include "widgets/ImageButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Property = platform::AudioHardware::Property;

// An audio device whose answers the test sets; every write is recorded.
class FakeAudio : public platform::AudioHardware {
public:
    // Any value but 0 will do, since 0 stands for "no device". The expected log lines print it in
    // hex, hence "device 0x2a" in the tables below.
    quint32 device = 0x2a;
    // hasMute answers for the Mute property and hasVolume for any other one. The defaults describe
    // a working device, so a table row changes just the switch it is about.
    bool hasVolume = true, hasMute = true, settable = true, readFails = false;
    float volume = 0.5f;
    // One text per write, in the order of the calls, such as "volume 0.5" then "mute 0". Tests
    // compare the whole list, so an extra, lacking or swapped write fails them.
    QStringList writes;

    quint32 defaultOutputDevice() const override { return device; }
    bool hasProperty(quint32, Property p) const override { return p == Property::Mute ? hasMute : hasVolume; }
    bool isPropertySettable(quint32, Property) const override { return settable; }
    bool getFloat(quint32, Property, float* value) const override
    {
        // A failed read leaves *value untouched, so the caller has to go by the returned flag.
        if (readFails)
            return false;
        *value = volume;
        return true;
    }
    bool setFloat(quint32, Property, float value) override
    {
        // arg() prints a double with six significant digits, which hides the float's rounding:
        // 0.6f is recorded as "0.6", not as 0.60000002.
        writes << QStringLiteral("volume %1").arg(double(value));
        // The new volume is kept, so a later getFloat returns what was set.
        volume = value;
        return true;
    }
    bool setUInt32(quint32, Property, quint32 value) override
    {
        // Just the record changes. The fake holds no mute state, so nothing read back from it can
        // tell that it was muted.
        writes << QStringLiteral("mute %1").arg(value);
        return true;
    }
};

class Delegate : public StatusBarViewDelegate {
public:
    QStringList calls;
    void getSystemInfo(StatusBarView* view) override
    {
        // The answer is pushed into the view from inside the call, which lets a test check the
        // panel's labels as soon as clicked() returns.
        calls << QStringLiteral("getSystemInfo");
        view->setSystemName(QStringLiteral("Macintosh HD"));
        view->setSystemFreeSize(QStringLiteral("12.3 GB"));
    }
    void showMainWindow() override { calls << QStringLiteral("showMainWindow"); }
    void freeUpButtonAction() override { calls << QStringLiteral("freeUp"); }
    void speedUpButtonAction() override { calls << QStringLiteral("speedUp"); }
};

class StatusPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform has to be installed first, because the audio device below is set on
        // platform::current().
        fake::installPlatform(m_resources.path());
        auto audio = std::make_unique<FakeAudio>();
        // Ownership goes to the platform with the move below, so the plain pointer is taken before
        // it. It is how the tests reach the device afterwards.
        m_audio = audio.get();
        platform::current().setAudioHardware(std::move(audio));
        TestEnv::writeScript(m_resources.path(), QStringLiteral("IsOpen"), "exit 0\n");
        // Delayed work is collected instead of waited for, so time passes in these tests when
        // runPending() is called. The check inside holds each delay the view asks for to 1000 ms.
        m_view.setScheduler([this](int delay, std::function<void()> work) {
            EXPECT_EQ(delay, 1000);
            m_pending.push_back(std::move(work));
        });
    }
    void runPending()
    {
        // The list is emptied before anything runs. Work that schedules more work then adds to a
        // new list, instead of growing the vector being looped over, which would invalidate the
        // loop.
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& work : pending)
            work();
    }

    QTemporaryDir m_resources;
    FakeAudio* m_audio = nullptr;
    Delegate m_delegate;
    // Declared after m_delegate because it keeps a pointer to it: members are destroyed in reverse
    // order, so the view goes first. As a member it is also constructed before SetUp() installs
    // the fake platform.
    StatusBarView m_view{nullptr, &m_delegate};
    // Callbacks still waiting when a test ends are dropped without being run.
    std::vector<std::function<void()>> m_pending;
};

TEST_F(StatusPanelTest, TwoClicksOpenThenCloseThePanelAndStopItsTimer)
{
    m_view.clicked();
    ASSERT_FALSE(m_view.isHiddenWindow());
    StatusView* panel = m_view.statusView();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isTimerActive());
    // The whole list is compared: opening asks for the system information once and calls nothing
    // else on the delegate.
    EXPECT_EQ(m_delegate.calls, QStringList{QStringLiteral("getSystemInfo")});
    EXPECT_EQ(panel->systemNameLabel()->text(), QStringLiteral("Macintosh HD"));
    EXPECT_EQ(panel->tempVLabel()->text(), QStringLiteral("可用：12.3 GB"));
    EXPECT_EQ(panel->quitButton()->text(), QStringLiteral("退出"));
    EXPECT_EQ(panel->openMainButton()->text(), QStringLiteral("打开BrindleMac管家"));

    m_view.clicked();
    EXPECT_TRUE(m_view.isHiddenWindow());
    // Closing hides the panel but does not delete it on the spot, so the pointer taken while it
    // was open can still be asked for its state here.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->isTimerActive());

    // Every opening builds a fresh panel.
    m_view.clicked();
    EXPECT_NE(m_view.statusView(), nullptr);
    EXPECT_TRUE(m_view.statusView()->isTimerActive());
}

TEST_F(StatusPanelTest, ThePanelHidesOneSecondAfterThePointerLeftBothIconAndPanel)
{
    m_view.clicked();
    // The pointer enters the icon and leaves it again, which queues the delayed check. It reaches
    // the panel before runPending() lets that check run.
    m_view.mouseInSelf(true);
    m_view.mouseInSelf(false);  // off the icon...
    m_view.mouseInWindow(true); // ...and onto the panel within the second
    runPending();
    // The check judges by where the pointer is when it runs, not by where it was when it was
    // queued. Otherwise moving from the icon to the panel would close the panel.
    EXPECT_FALSE(m_view.isHiddenWindow());

    m_view.mouseInWindow(false);
    EXPECT_FALSE(m_view.isHiddenWindow()); // not before the second is over
    runPending();
    EXPECT_TRUE(m_view.isHiddenWindow());
    EXPECT_FALSE(m_view.statusView()->isTimerActive());
}

TEST_F(StatusPanelTest, LosingTheFocusHidesThePanelAtOnceUnlessThePointerIsOverIt)
{
    m_view.clicked();
    m_view.mouseInWindow(true);
    // With the pointer over the panel, losing the focus is ignored.
    m_view.windowDidResignKey();
    EXPECT_FALSE(m_view.isHiddenWindow());
    m_view.mouseInWindow(false);
    // runPending() is not called in this test, so the hiding seen below comes from the lost focus
    // itself and not from the one-second check.
    m_view.windowDidResignKey();
    EXPECT_TRUE(m_view.isHiddenWindow());
}

TEST_F(StatusPanelTest, ButtonsHideThePanelBeforeCallingTheShell)
{
    struct Case {
        const char* name;
        // Picks the button from the panel of the current round, as each round opens the panel
        // again. The lambdas spell out their return type so that they all yield the common base
        // class.
        std::function<QAbstractButton*(StatusView*)> button;
        QString call;
    };
    const Case cases[] = {
        {"open main (title)", [](StatusView* p) -> QAbstractButton* { return p->openMainButton(); },
         "showMainWindow"},
        {"open main (icon)", [](StatusView* p) -> QAbstractButton* { return p->openMainBut(); },
         "showMainWindow"},
        {"junk clean", [](StatusView* p) -> QAbstractButton* { return p->speedUpButton(); }, "speedUp"},
        {"processes", [](StatusView* p) -> QAbstractButton* { return p->freeUpButton(); }, "freeUp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_delegate.calls.clear();
        // This click opens the panel because the round before left it hidden. A button that failed
        // to hide it would make the next round close the panel instead.
        m_view.clicked();
        StatusView* panel = m_view.statusView();
        c.button(panel)->click();
        EXPECT_TRUE(m_view.isHiddenWindow());
        EXPECT_FALSE(panel->isTimerActive());
        // The last call is compared because opening the panel has already put "getSystemInfo" into
        // the list.
        EXPECT_EQ(m_delegate.calls.last(), c.call);
    }
}

TEST_F(StatusPanelTest, TheReadingsOfTheSamplerFillTheirLabels)
{
    // Installed a second time to get hold of the fake power source. The audio device behind
    // m_audio was given to the platform as SetUp() left it, so m_audio should not be used after
    // this line.
    fake::Installed installed = fake::installPlatform(m_resources.path());
    // The report is set before the panel opens, so the first sample already finds it. Of its
    // second line, the "85%" is what the battery label has to show.
    installed.powerSource->report =
        QStringLiteral("Now drawing from 'Battery Power'\n -InternalBattery-0 (id=1)\t85%; discharging; 4:32 "
                       "remaining present: true\n");
    m_view.clicked();
    StatusView* panel = m_view.statusView();
    EXPECT_EQ(panel->batteryBLabel()->text(), QStringLiteral("85%"));
    EXPECT_FALSE(panel->batttyVLabel()->text().isEmpty());
}

TEST_F(StatusPanelTest, MasterVolumeFollowsTheDevice)
{
    struct Case {
        const char* name;
        // Changes the freshly reset device for one row. The rows show that every failure reads as
        // 0, and that a value outside 0 to 1 does too: 1.5 gives 0 and is not cut down to 1.
        std::function<void(FakeAudio*)> setUp;
        float expected;
        QString logLine;
    };
    const Case cases[] = {
        {"a plain reading", [](FakeAudio* a) { a->volume = 0.35f; }, 0.35f, {}},
        {"no device", [](FakeAudio* a) { a->device = 0; }, 0, "Cannot find default output device!"},
        {"no volume property", [](FakeAudio* a) { a->hasVolume = false; }, 0,
         "No volume returned for device 0x2a"},
        {"a failed read", [](FakeAudio* a) { a->readFails = true; }, 0, "No volume returned for device 0x2a"},
        {"above 1", [](FakeAudio* a) { a->volume = 1.5f; }, 0, {}},
        {"below 0", [](FakeAudio* a) { a->volume = -0.2f; }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *m_audio = FakeAudio();
        // The device was reset by assignment just above, so the object owned by the platform stays
        // the same and m_audio stays valid, while nothing from the previous row is left over.
        c.setUp(m_audio);
        // Capturing starts after the set-up, so the lines searched below come from this one
        // reading.
        Log::Capture log;
        EXPECT_FLOAT_EQ(getMasterVolume(), c.expected);
        // A row without a log line makes no statement about the log.
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(StatusPanelTest, SettingTheVolumeWritesItThenUnmutesAndMutesBelowTheThreshold)
{
    struct Case {
        const char* name;
        std::function<void(FakeAudio*)> setUp;
        float volume;
        // The exact writes expected, in order. From 0.001 up, the volume is written first and the
        // mute is lifted after it. Below that, as with 0.0005, the device is muted and its volume
        // is left alone. 1.2 is refused rather than cut to 1, so nothing is written. A device
        // without a mute switch still gets its volume.
        QStringList writes;
        QString logLine;
    };
    const Case cases[] = {
        {"half", [](FakeAudio*) {}, 0.5f, {"volume 0.5", "mute 0"}, {}},
        {"the threshold itself is a volume", [](FakeAudio*) {}, 0.001f, {"volume 0.001", "mute 0"}, {}},
        {"below the threshold mutes", [](FakeAudio*) {}, 0.0005f, {"mute 1"}, {}},
        {"out of range", [](FakeAudio*) {}, 1.2f, {}, {}},
        {"no device", [](FakeAudio* a) { a->device = 0; }, 0.5f, {}, "Cannot find default output device!"},
        {"not settable",
         [](FakeAudio* a) { a->settable = false; },
         0.5f,
         {},
         "Device 0x2a does not support volume control"},
        {"no mute switch",
         [](FakeAudio* a) { a->hasMute = false; },
         0.5f,
         {"volume 0.5"},
         "Device 0x2a does not support muting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *m_audio = FakeAudio();
        c.setUp(m_audio);
        Log::Capture log;
        setMasterVolume(c.volume);
        // The reset above also emptied the record, so the list holds the writes of this row alone.
        EXPECT_EQ(m_audio->writes, c.writes);
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(StatusPanelTest, TheVolumePopUpShowsPercentAndTheMuteIcon)
{
    // In whole percent this is 0, so slider and icons show silence although the device volume is
    // not quite zero.
    m_audio->volume = 0.004f; // 0.4 %
    m_view.clicked();
    StatusView* panel = m_view.statusView();
    EXPECT_EQ(panel->volumeButton()->imageName(), QStringLiteral("ic_volume_disable"));
    panel->volumeButton()->click();
    SonderViewController* pop = panel->volumePopUp();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->slider()->value(), 0);
    EXPECT_EQ(pop->muteButton()->imageName(), QStringLiteral("ic_volume_disable"));
    // The filled part of the bar follows the whole percent value, so 0.4 % draws nothing.
    EXPECT_DOUBLE_EQ(pop->slider()->filledHeight(), 0);

    // Moved to 0: the volume is set to 0.001 and unmuted, the icon says muted.
    pop->sliderMoved(0);
    // A plain 0 would lie below the threshold of setMasterVolume(), which then mutes and writes no
    // volume. 0.001 is the smallest value that is still written and unmutes.
    EXPECT_EQ(m_audio->writes, (QStringList{"volume 0.001", "mute 0"}));
    EXPECT_EQ(pop->muteButton()->imageName(), QStringLiteral("ic_volume_disable"));

    // Cleared so that the next comparison covers the next action alone.
    m_audio->writes.clear();
    pop->sliderMoved(60);
    // The slider counts in percent and the device in fractions: 60 / 100 = 0.6.
    EXPECT_EQ(m_audio->writes, (QStringList{"volume 0.6", "mute 0"}));
    EXPECT_EQ(pop->muteButton()->imageName(), QStringLiteral("ic_volume"));

    m_audio->writes.clear();
    pop->muteButton()->click();
    // The mute button has the same effect as moving the slider to 0: the volume drops to 0.001 and
    // the mute switch of the device stays off.
    EXPECT_EQ(m_audio->writes, (QStringList{"volume 0.001", "mute 0"}));
    EXPECT_EQ(pop->muteButton()->imageName(), QStringLiteral("ic_volume_disable"));

    // Leaving the box removes both pop-ups and refreshes the volume icon.
    m_audio->volume = 0.8f;
    // The volume was changed on the device itself just before, so the icon can turn to "ic_volume"
    // below only if closing reads the device again.
    panel->closePopUps();
    // The pop-ups go by deferred deletion, and no event loop is running here to carry it out. This
    // delivers the waiting deletions at once, so that volumePopUp() can be checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel->volumePopUp(), nullptr);
    EXPECT_EQ(panel->volumeButton()->imageName(), QStringLiteral("ic_volume"));
}

TEST(BrightnessListing, ReadsTheNumberAfterTheWord)
{
    struct Case {
        const char* text;
        // Empty means the word was not found. A word followed by something that is no number gives
        // 0.0, which is a reading, so callers can tell the two apart.
        std::optional<double> expected;
    };
    // The first "brightness" counts, whatever numbers stand before it: the 0 of "display 0:" is
    // passed over. A line break may separate word and number, and reading stops where the number
    // ends, so "0.75.5" gives 0.75.
    const Case cases[] = {
        {"brightness 0.750000\n", 0.75},
        {"display 0: main, active, awake, online\ndisplay 0: brightness 0.75\n", 0.75},
        {"brightness\n 0.5 brightness 0.2", 0.50},
        {"brightness 0.75.5", 0.75},
        {"brightness unknown", 0.0},
        {"no backlight here", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(brightnessFromListing(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST_F(StatusPanelTest, TheBrightnessPopUpReadsAndSetsThroughTheHelper)
{
    const QString record = m_resources.path() + QStringLiteral("/record");
    // The helper notes its arguments, one call per line, and answers just "-l" with a reading. The
    // closing "exit 0" is needed because the failed comparison would otherwise leave status 1 for
    // the calls that set a value.
    TestEnv::writeScript(m_resources.path(), QStringLiteral("brightness"),
                         QStringLiteral("echo \"$@\" >> '%1'\n"
                                        "[ \"$1\" = -l ] && echo 'display 0: brightness 0.75'\nexit 0\n")
                             .arg(record)
                             .toUtf8());
    m_view.clicked();
    StatusView* panel = m_view.statusView();
    panel->brightnessButton()->click();
    LightViewController* pop = panel->brightnessPopUp();
    ASSERT_NE(pop, nullptr);
    // The click has already started the reading. The spy still catches the signal as long as it is
    // delivered through the event loop, which wait() is the first to run here.
    QSignalSpy read(pop, &LightViewController::brightnessRead);
    ASSERT_TRUE(read.wait(10000));
    EXPECT_DOUBLE_EQ(pop->slider()->value(), 0.75);
    // The full bar is 85 high, so 0.75 fills 63.75 of it.
    EXPECT_DOUBLE_EQ(pop->slider()->filledHeight(), 0.75 * 85);

    // This and the off button each start the helper once, with "0.250000" and "0.000000" as
    // arguments.
    pop->sliderMoved(0.25);
    pop->offButton()->click();
    EXPECT_EQ(pop->slider()->value(), 0);
    QFile file(record);
    QStringList lines;
    // Looks for the three lines up to 100 times, 20 ms apart, so about two seconds at most before
    // the comparison below fails.
    for (int i = 0; i < 100 && lines.size() < 3; ++i) { // the setters are not awaited
        QThread::msleep(20);
        if (file.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            file.close();
        }
    }
    // The two setters run as separate processes and may write in either order. Sorting makes the
    // result fixed, with "-l" first because "-" sorts before the digits.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"-l", "0.000000", "0.250000"}));
}

TEST_F(StatusPanelTest, WithoutABrightnessReadingTheSliderKeepsItsDefault)
{
    // The helper succeeds but prints nothing, so there is no number to take over.
    TestEnv::writeScript(m_resources.path(), QStringLiteral("brightness"), "exit 0\n");
    m_view.clicked();
    m_view.statusView()->brightnessButton()->click();
    LightViewController* pop = m_view.statusView()->brightnessPopUp();
    QSignalSpy read(pop, &LightViewController::brightnessRead);
    // brightnessRead is emitted even without a reading. It tells that the helper is done, not that
    // the slider got a value.
    ASSERT_TRUE(read.wait(10000));
    EXPECT_DOUBLE_EQ(pop->slider()->value(), 0.5);
}

TEST(SettingsApplication, TheMacChoosesByWhatExistsBelowTheRoot)
{
    struct Case {
        const char* name;
        // Bundle folders created below the temporary root. Preferences win over settings even if
        // both exist, and /Applications comes before /System. With nothing there, the settings
        // path is still returned, so the result is not a proof that the application exists.
        QStringList present;
        QString expected;
    };
    const Case cases[] = {
        {"preferences in /Applications",
         {"/Applications/System Preferences.app", "/System/Applications/System Settings.app"},
         "/Applications/System Preferences.app"},
        {"preferences in /System",
         {"/System/Applications/System Preferences.app"},
         "/System/Applications/System Preferences.app"},
        {"only settings",
         {"/System/Applications/System Settings.app"},
         "/System/Applications/System Settings.app"},
        {"nothing", {}, "/System/Applications/System Settings.app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each row, so that no folder of an earlier row can affect the choice.
        QTemporaryDir root;
        for (const QString& app : c.present)
            QDir().mkpath(root.path() + app);
        auto p = platform::makeMacPlatform(root.path());
        auto workspace = std::make_unique<fake::Workspace>();
        // Taken before the platform becomes the owner, to read afterwards what was opened.
        fake::Workspace* opened = workspace.get();
        p->setWorkspace(std::move(workspace));
        platform::MacSettingsApplication settings(*p);
        // The answer is a path without the root. The root is put in front when the application is
        // opened, as the URL check below shows.
        EXPECT_EQ(settings.settingsApplication(), c.expected);
        settings.openSettingsApplication(settings.settingsApplication());
        ASSERT_EQ(opened->openedUrls.size(), 1);
        EXPECT_EQ(opened->openedUrls[0], QUrl::fromLocalFile(root.path() + c.expected));
    }
}

TEST(SettingsApplication, LinuxTakesTheFirstDesktopSettingsProgramFound)
{
    QTemporaryDir bin;
    fake::installPlatform();
    // The temporary folder is the whole search path, so settings programs installed on the machine
    // running the test cannot be found.
    platform::current().setCommands(std::make_unique<platform::CommandPath>(QStringList{bin.path()}));
    platform::LinuxSettingsApplication settings(platform::current());
    EXPECT_TRUE(settings.settingsApplication().isEmpty());
    TestEnv::writeScript(bin.path(), QStringLiteral("xfce4-settings-manager"), "exit 0\n");
    TestEnv::writeScript(bin.path(), QStringLiteral("systemsettings"), "exit 0\n");
    // The order of preference decides, not the order of creation: xfce4-settings-manager was
    // written first and still loses.
    EXPECT_EQ(settings.settingsApplication(), bin.path() + QStringLiteral("/systemsettings"));
    TestEnv::writeScript(bin.path(), QStringLiteral("gnome-control-center"), "exit 0\n");
    // The same object gives a new answer once a preferred program appears, so the search is
    // repeated on each call and its result must not be cached.
    EXPECT_EQ(settings.settingsApplication(), bin.path() + QStringLiteral("/gnome-control-center"));
}

TEST(PulseAudio, TheDefaultSinkThroughPactl)
{
    QTemporaryDir bin;
    const QString record = bin.path() + QStringLiteral("/record");
    // The script chooses its answer by the first two arguments. With "get-default-sink" the second
    // is empty, hence the blank before the closing quote of that pattern. The commands that set
    // something match no pattern: they are recorded and succeed silently.
    TestEnv::writeScript(
        bin.path(), QStringLiteral("pactl"),
        QStringLiteral(
            "echo \"$@\" >> '%1'\n"
            "case \"$1 $2\" in\n"
            "'get-default-sink ') echo alsa_output.pci.analog-stereo ;;\n"
            "'list short') printf "
            "'0\\tauto_null\\tmodule-null-sink.c\\n3\\talsa_output.pci.analog-stereo\\tmodule-alsa-card.c\\n'"
            " ;;\n"
            "'get-sink-volume alsa_output.pci.analog-stereo') echo 'Volume: front-left: 32768 /  50%% / "
            "-18.06 dB,   front-right: 16384 /  25%% / -36.12 dB'; echo '        balance -0.50' ;;\n"
            "esac\nexit 0\n")
            .arg(record)
            .toUtf8());
    fake::installPlatform();
    platform::current().setCommands(std::make_unique<platform::CommandPath>(QStringList{bin.path()}));
    platform::PulseAudioHardware audio(platform::current());
    const quint32 device = audio.defaultOutputDevice();
    // The added one keeps a sink with index 0 apart from the value 0, which means no device.
    EXPECT_EQ(device, 4u); // index 3, plus one
    float volume = 0;
    ASSERT_TRUE(audio.getFloat(device, Property::VirtualMasterVolume, &volume));
    // The mean of both channels: 32768 and 16384 of 65536 are 0.5 and 0.25, which gives 0.375. The
    // decibel figures and the balance line must not enter into it.
    EXPECT_FLOAT_EQ(volume, 0.375f);
    // Starts a new record, since the script creates the file again with its next call.
    QFile::remove(record);
    // Sent as a whole number on the scale where 65536 is full volume: 0.5 * 65536 = 32768.
    EXPECT_TRUE(audio.setFloat(device, Property::VirtualMasterVolume, 0.5f));
    EXPECT_TRUE(audio.setUInt32(device, Property::Mute, 0));
    // Device 9 would be sink index 8, while the listing holds just 0 and 3.
    EXPECT_FALSE(audio.hasProperty(9, Property::Mute)); // no such sink
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList calls = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Searched for rather than compared with the whole record, which also holds the queries that
    // find the sink.
    EXPECT_TRUE(calls.contains(QStringLiteral("set-sink-volume alsa_output.pci.analog-stereo 32768")));
    EXPECT_TRUE(calls.contains(QStringLiteral("set-sink-mute alsa_output.pci.analog-stereo 0")));
}

TEST(PulseAudio, NoServerMeansNoDevice)
{
    QTemporaryDir bin;
    fake::installPlatform();
    platform::current().setCommands(std::make_unique<platform::CommandPath>(QStringList{bin.path()}));
    platform::PulseAudioHardware audio(platform::current());
    // The folder is still empty here, so there is no pactl to run. Below, pactl runs but fails,
    // and both cases have to give 0.
    EXPECT_EQ(audio.defaultOutputDevice(), 0u);
    TestEnv::writeScript(bin.path(), QStringLiteral("pactl"),
                         "echo 'Connection failure: Connection refused' >&2\nexit 1\n");
    EXPECT_EQ(audio.defaultOutputDevice(), 0u);
    EXPECT_FALSE(platform::PulseAudioHardware::parseSinkVolume(QStringLiteral("garbage")).has_value());
}

// A real sound server with a null sink, private to the test; skipped where none can be started.
TEST(PulseAudio, ARealNullSinkIsReadSetAndMuted)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (server.isEmpty() || pactl.isEmpty())
        GTEST_SKIP() << "needs pulseaudio and pactl";
    // Holds the server's home, its runtime files and its socket, which keeps it apart from a sound
    // server the user may be running.
    QTemporaryDir runtime;
    const QString socket = runtime.path() + QStringLiteral("/native");
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), runtime.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime.path());
    daemon.setProcessEnvironment(env);
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // "-n" skips the default start-up script, so the two modules given here are all that is
    // loaded. The server stays in the foreground, so the process object can end it, and does not
    // quit when idle. Clients are let in without a cookie.
    daemon.start(server, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                          QStringLiteral("module-null-sink sink_name=brindle_test"), QStringLiteral("-L"),
                          QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)});
    // Ends the server on every way out of the test, including the skip below. It is declared after
    // the process and the folder, so it runs before either of them is destroyed.
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            p.kill();
            p.waitForFinished(5000);
        }
    } stop{daemon};
    daemon.waitForStarted(5000);
    // Waits up to 200 * 50 ms = 10 s for the socket to appear. If the server could not be started
    // at all, the loop ends at once and the test is skipped.
    for (int i = 0; i < 200 && !QFileInfo::exists(socket) && daemon.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    if (!QFileInfo::exists(socket))
        GTEST_SKIP() << "the sound server did not start";

    // Kept so it can be put back at the end. A null value means the variable was not set, and it
    // is then removed again rather than left behind empty.
    const QByteArray previous = qgetenv("PULSE_SERVER");
    // Set in this process because the programs started from here inherit it, among them the pactl
    // run further down.
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(socket));
    fake::installPlatform();
    platform::PulseAudioHardware audio(platform::current());
    const quint32 device = audio.defaultOutputDevice();
    EXPECT_NE(device, 0u);
    EXPECT_TRUE(audio.hasProperty(device, Property::VirtualMasterVolume));
    EXPECT_TRUE(audio.setFloat(device, Property::VirtualMasterVolume, 0.25f));
    float volume = 0;
    EXPECT_TRUE(audio.getFloat(device, Property::VirtualMasterVolume, &volume));
    // The volume is stored by the server in whole steps, so a small tolerance is allowed.
    EXPECT_NEAR(volume, 0.25f, 0.001f);
    EXPECT_TRUE(audio.setUInt32(device, Property::Mute, 1));
    // The mute is checked by asking pactl directly, so the result does not depend on the class
    // under test.
    QProcess ask;
    QProcessEnvironment askEnv = QProcessEnvironment::systemEnvironment();
    // Keeps the answer in English, as "Mute: yes" would otherwise follow the user's language.
    askEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    ask.setProcessEnvironment(askEnv);
    ask.start(pactl, {QStringLiteral("get-sink-mute"), QStringLiteral("brindle_test")});
    ask.waitForFinished(5000);
    EXPECT_EQ(ask.readAllStandardOutput().trimmed(), QByteArray("Mute: yes"));
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}

TEST(BrightnessHelper, ListsAndSetsTheFirstBacklight)
{
    // The real helper program is run here, not a script, so BRINDLE_RESOURCE_DIR has to name the
    // folder that holds it.
    const QString helper = qEnvironmentVariable("BRINDLE_RESOURCE_DIR") + QStringLiteral("/brightness");
    QTemporaryDir root;
    // Runs the helper with its backlight folder redirected to the temporary root, so the screen of
    // the machine is not touched. Puts the output into *out and returns the exit code. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    auto run = [&](const QStringList& args, QString* out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRINDLE_BACKLIGHT_ROOT"), root.path());
        p.setProcessEnvironment(env);
        p.start(helper, args);
        EXPECT_TRUE(p.waitForFinished(10000));
        *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    QString out;
    EXPECT_EQ(run({"-l"}, &out), 0);
    EXPECT_EQ(out, QString()); // no backlight: nothing printed

    TestEnv::writeFile(root.path() + "/intel_backlight/brightness", "300\n");
    TestEnv::writeFile(root.path() + "/intel_backlight/max_brightness", "1200\n");
    EXPECT_EQ(run({"-l"}, &out), 0);
    // 300 of 1200 is 0.25, printed with six decimals.
    EXPECT_EQ(out, QStringLiteral("brightness 0.250000\n"));
    EXPECT_EQ(brightnessFromListing(out), 0.25);

    EXPECT_EQ(run({"0.500000"}, &out), 0);
    QFile value(root.path() + "/intel_backlight/brightness");
    ASSERT_TRUE(value.open(QIODevice::ReadOnly));
    // The fraction is turned back into the device's own scale: 0.5 * 1200 = 600.
    EXPECT_EQ(value.readAll().trimmed(), QByteArray("600"));

    // Values outside 0 to 1 and text that is no number end with status 2. "nan" has its own case
    // because it is neither below 0 nor above 1, so a plain range check would let it pass.
    for (const char* bad : {"1.5", "-0.1", "nan", "abc"})
        EXPECT_EQ(run({QString::fromLatin1(bad)}, &out), 2) << bad;
}

// The quit button ends the program with status 1: run in a child copy of this binary.
TEST(StatusPanelQuit, TheQuitButtonEndsTheProgramWithStatusOne)
{
    // This one test plays both parts. The parent sets the variable for its child, and the child
    // takes this branch and does not return from it.
    if (qEnvironmentVariableIsSet("BRINDLE_QUIT_CHILD")) {
        QTemporaryDir resources;
        fake::installPlatform(resources.path());
        Delegate delegate;
        StatusBarView view(nullptr, &delegate);
        view.clicked();
        // Queued so that the click arrives once exec() is running: a request to leave the event
        // loop has no effect before the loop has started.
        QTimer::singleShot(0, view.statusView()->quitButton(), &QPushButton::click);
        const int status = QCoreApplication::exec();
        // _Exit() does not flush the output streams, so this has to be done before it.
        std::fflush(nullptr);
        // Leaves with the status of the event loop itself. Returning would let the test runner
        // finish and put its own result in place of that status.
        std::_Exit(status);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRINDLE_QUIT_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // The filter restricts the child to this test. It repeats the suite and test name as text, so
    // renaming the test means changing it here too.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StatusPanelQuit.TheQuitButtonEndsTheProgramWithStatusOne")});
    ASSERT_TRUE(child.waitForFinished(30000));
    // Tells a regular end from a crash, for which the exit code would mean nothing.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 1);
}

} // namespace
