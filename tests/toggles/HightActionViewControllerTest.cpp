// The quick-actions screen offscreen with fake system switches: the states shown at load, clicks
// that show what the system reports back, the one-shot screen saver, keep-awake, switches the
// system cannot serve, and changes made elsewhere.

#include "tools/toggles/HightActionViewController.h"

#include "app/LeftViewCtl.h"
#include "app/MainWindow.h"
#include "app/ModuleTable.h"
#include "common/StringMessage.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeSystemSwitches.h"
#include "tests/support/TestEnv.h"
#include "tools/toggles/SwitchButton.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the global
// namespace, where QString lives. Moved into the unnamed namespace below, it would no longer be
// picked up for failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Toggle = SystemToggles::Toggle;

// A test sets the fake's fields first and then calls open(), because the controller reads the
// states while it loads. Values set later show only after a click, a change notice or
// changeDarkModeBut().
class QuickActionsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(m_dir.isValid());
        m_resources = m_dir.filePath("Resources");
        QDir().mkpath(m_resources);
        QFile::copy(QStringLiteral(BRINDLE_RESOURCE_DIR "/StringMessage.plist"),
                    m_resources + "/StringMessage.plist");
        // The fake nshift appends its first argument as one line to a log outside the resource
        // folder, so the log gives both the strengths and their order.
        TestEnv::writeScript(m_resources, "nshift",
                             "echo \"$1\" >> '" + QFile::encodeName(m_dir.filePath("nshift.log")) + "'\n");
        TestEnv::writeScript(m_resources, "blueutil", "exit 0\n");
        m_platform = fake::installPlatform(m_resources);
        // The three answers are the parts of the system version, here 26.0.0, which is new enough
        // for night light. The test for older systems replaces them with 10, 13 and 6.
        m_platform.system->gestaltAnswers = {
            {platform::fourCC("sys1"), 26}, {platform::fourCC("sys2"), 0}, {platform::fourCC("sys3"), 0}};
        // The platform takes ownership of the fake, so the raw pointer is taken before the move
        // and never deleted here.
        auto switches = std::make_unique<fake::SystemSwitches>();
        m_switches = switches.get();
        platform::current().setSystemSwitches(std::move(switches));
        StringMessage::setValue("openNight", false);
    }
    void TearDown() override
    {
        // The controller is null when a test never called open(). Otherwise a held assertion is
        // given back and pending work is waited for while the controller still exists.
        if (m_controller) {
            m_controller->toggles().setKeepAwake(false);
            m_controller->waitForSwitches();
        }
        m_controller.reset();
        // The look belongs to the whole application, so a test that went dark would otherwise pass
        // its palette on to the next one.
        AppAppearance::apply(false);
    }

    // Waiting here lets the reads started at load finish, so callers can check pictures at once.
    HightActionViewController& open()
    {
        m_window.resize(780, 600);
        m_controller = std::make_unique<HightActionViewController>(&m_window);
        m_controller->waitForSwitches();
        return *m_controller;
    }
    QString picture(int n) const { return m_controller->button(n)->image(); }
    QString iconOf(int n) const { return m_controller->icon(n)->imageName(); }
    // A real mouse event, so a disabled button ignores it. The wait is needed because the picture
    // changes only after the system has been asked and read back.
    void click(int n)
    {
        QTest::mouseClick(m_controller->button(n), Qt::LeftButton);
        m_controller->waitForSwitches();
    }

    QTemporaryDir m_dir;
    QString m_resources;
    fake::Installed m_platform{};
    fake::SystemSwitches* m_switches = nullptr;
    QWidget m_window;
    std::unique_ptr<HightActionViewController> m_controller;
};

TEST_F(QuickActionsScreen, ShowsTheSystemStatesAtLoad)
{
    m_switches->iconsHidden = true;
    m_switches->dockIsHidden = true;
    m_switches->bluetooth = 1;
    m_platform.system->style = QStringLiteral("Dark");
    StringMessage::setValue("openNight", true);
    open();
    EXPECT_TRUE(m_controller->isCanClick());
    EXPECT_EQ(m_controller->getViewID(), 9);
    // Entry n - 1 belongs to button n: 1, 2, 7, 8 and 9 were set on above, while 3 to 6 keep their
    // off state. Button 7 is on because of the openNight record, not because of a system read.
    const QStringList expected = {"Active",   "Active", "Disabled", "Disabled", "Disabled",
                                  "Disabled", "Active", "Active",   "Active"};
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(picture(n), expected[n - 1]) << "but_" << n;
    EXPECT_EQ(iconOf(1), "ic_desk_off");
    EXPECT_EQ(iconOf(2), "ic_dark");
    EXPECT_EQ(iconOf(3), "ic_hide");
    EXPECT_EQ(iconOf(6), "ic_notice");
    EXPECT_EQ(iconOf(7), "ic_Nighton");
    EXPECT_EQ(iconOf(8), "ic_dock_off");
    EXPECT_EQ(iconOf(9), "ic_bluetooth");
    // The comparison is exact, so an added, repeated or reordered read at load fails here.
    EXPECT_EQ(m_switches->reads, (QStringList{"desktopIconsHidden", "dockHidden", "bluetoothPowerState",
                                              "hiddenFilesShown", "doNotDisturb"}));
}

TEST_F(QuickActionsScreen, EveryCardsTextsFitOnOneLineInTheWindow)
{
    QWidget* view = open().getView();
    // The tool's area of the main window, which has one size.
    const int area = MainWindow::kWidth - LeftViewCtl::kWidth;
    // If the layout needed more than this width, the resize below could not give the labels the
    // size they have in the real window.
    EXPECT_LE(view->layout()->minimumSize().width(), area);
    view->resize(area, MainWindow::kHeight);
    // Label widths are final only once the view has been shown and its layout events have been
    // handled.
    view->show();
    QCoreApplication::processEvents();
    const auto labels = view->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->objectName() != QLatin1String("switchDetail") && label->objectName() != QLatin1String("switchTitle"))
            continue;
        EXPECT_FALSE(label->wordWrap()) << qPrintable(label->text());
        // With wrapping off, a label narrower than its size hint would cut its text.
        EXPECT_GE(label->width(), label->sizeHint().width()) << qPrintable(label->text());
    }
}

struct ClickCase {
    const char* name;
    int button;
    const char* call;   // what the system was asked to do
    const char* iconOn; // the icon once on
};

class QuickActionsClicks : public QuickActionsScreen, public ::testing::WithParamInterface<ClickCase> {};

// The state goes Disabled, Active, Disabled, and each click must send the opposite value: for
// HiddenFiles, "setHiddenFilesShown true" and then "setHiddenFilesShown false". Reading with
// value() gives an empty string when a call was not made, so the check fails instead of going out
// of range.
TEST_P(QuickActionsClicks, TurnOnThenOffShowingWhatTheSystemReports)
{
    const ClickCase& c = GetParam();
    open();
    ASSERT_EQ(picture(c.button), "Disabled");
    click(c.button);
    EXPECT_EQ(picture(c.button), "Active");
    EXPECT_EQ(iconOf(c.button), c.iconOn);
    EXPECT_EQ(m_switches->calls.value(0), QString::fromLatin1(c.call) + " true");
    click(c.button);
    EXPECT_EQ(picture(c.button), "Disabled");
    EXPECT_EQ(m_switches->calls.value(1), QString::fromLatin1(c.call) + " false");
}

// The fake records the request but keeps its old state. The button must therefore take its picture
// from a read after the write, not from the value it asked for.
TEST_P(QuickActionsClicks, AChangeTheSystemDidNotTakeIsNotShown)
{
    const ClickCase& c = GetParam();
    m_switches->ignoreWrites = true;
    open();
    click(c.button);
    EXPECT_EQ(picture(c.button), "Disabled");
    EXPECT_EQ(m_switches->calls.size(), 1);
}

// Only switches that go on and off through one setter with a bool belong here. The name field
// becomes the test's suffix, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Switches, QuickActionsClicks,
                         ::testing::Values(ClickCase{"DesktopIcons", 1, "setDesktopIconsHidden",
                                                     "ic_desk_off"},
                                           ClickCase{"DarkMode", 2, "setDarkAppearance", "ic_dark"},
                                           ClickCase{"HiddenFiles", 3, "setHiddenFilesShown", "ic_unhide"},
                                           ClickCase{"DoNotDisturb", 6, "setDoNotDisturb", "ic_notice_close"},
                                           ClickCase{"Dock", 8, "setDockHidden", "ic_dock_off"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickActionsScreen, DarkModeFollowsAppearanceChanges)
{
    open();
    m_switches->dark = true;
    m_controller->changeDarkModeBut();
    m_controller->waitForSwitches();
    EXPECT_EQ(picture(2), "Active");
    EXPECT_EQ(iconOf(2), "ic_dark");
    // A click decides from the appearance, not from the picture.
    m_switches->dark = false;
    // The picture still says Active while the appearance is light. Deciding from the picture would
    // send "setDarkAppearance false"; deciding from the appearance sends true.
    click(2);
    EXPECT_EQ(m_switches->calls, QStringList{"setDarkAppearance true"});
    EXPECT_EQ(picture(2), "Active");
}

TEST_F(QuickActionsScreen, TheDarkSwitchChangesTheProgramsLookAtOnce)
{
    // No desktop tells of the change here: the switch itself brings the window over.
    open();
    click(2);
    EXPECT_TRUE(AppAppearance::isDark());
    // Lightness runs from 0 to 255, so the two bounds leave a wide gap between the dark and the
    // light window colour.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    click(2);
    EXPECT_FALSE(AppAppearance::isDark());
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 180);
}

// The shell creates tool 9 from its table and reaches the switch by name on appearance changes.
TEST_F(QuickActionsScreen, TheShellsAppearanceCallReachesTheSwitch)
{
    // This controller is owned locally and m_controller stays null, so TearDown has nothing to
    // wait for.
    std::unique_ptr<ModuleController> tool(ModuleTable::createController(9, &m_window));
    auto* controller = dynamic_cast<HightActionViewController*>(tool.get());
    ASSERT_NE(controller, nullptr);
    controller->waitForSwitches();
    m_switches->dark = true;
    // The lookup is by name at run time: renaming the method or making it no longer invokable
    // still compiles, but this call then returns false.
    ASSERT_TRUE(QMetaObject::invokeMethod(controller, "changeDarkModeBut"));
    controller->waitForSwitches();
    EXPECT_EQ(controller->button(2)->image(), "Active");
}

TEST_F(QuickActionsScreen, ScreenSaverIsAlwaysDisabled)
{
    open();
    EXPECT_EQ(picture(4), "Disabled");
    click(4);
    EXPECT_EQ(picture(4), "Disabled");
    // A click is a single request with no state to read back, so the button has nothing to turn
    // Active for.
    EXPECT_EQ(m_switches->calls, QStringList{"startScreenSaver"});
}

TEST_F(QuickActionsScreen, KeepAwakeOnOffOnHoldsOneAssertionAtATime)
{
    open();
    click(5);
    EXPECT_EQ(picture(5), "Active");
    click(5);
    EXPECT_EQ(picture(5), "Disabled");
    click(5);
    EXPECT_EQ(picture(5), "Active");
    // The fake numbers its assertions from 100. The first is released by its own number before the
    // second, 101, is taken, so only 101 is held at the end.
    EXPECT_EQ(m_switches->calls,
              (QStringList{"preventDisplaySleep PreventUserIdleDisplaySleep", "allowDisplaySleep 100",
                           "preventDisplaySleep PreventUserIdleDisplaySleep"}));
    EXPECT_EQ(m_switches->heldAssertions, QList<quint32>{101});
}

TEST_F(QuickActionsScreen, NightLightFlipsTheRecordAndRunsNshift)
{
    open();
    click(7);
    EXPECT_EQ(picture(7), "Active");
    EXPECT_TRUE(StringMessage::value("openNight").toBool());
    click(7);
    EXPECT_EQ(picture(7), "Disabled");
    EXPECT_FALSE(StringMessage::value("openNight").toBool());
    QFile log(m_dir.filePath("nshift.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Turning on runs nshift with 50 and turning off with 0, one run per click.
    EXPECT_EQ(log.readAll(), "50\n0\n");
}

TEST_F(QuickActionsScreen, NightLightBefore1014IsDisabled)
{
    m_platform.system->gestaltAnswers = {
        {platform::fourCC("sys1"), 10}, {platform::fourCC("sys2"), 13}, {platform::fourCC("sys3"), 6}};
    // The record says on, yet the old version wins: the button is disabled and shows the off
    // picture and icon.
    StringMessage::setValue("openNight", true);
    open();
    EXPECT_FALSE(m_controller->button(7)->isEnabled());
    EXPECT_EQ(picture(7), "Disabled");
    EXPECT_EQ(iconOf(7), "ic_Night");
}

TEST_F(QuickActionsScreen, BluetoothFollowsPowerChangesMadeElsewhere)
{
    m_switches->bluetooth = 1;
    open();
    EXPECT_EQ(picture(9), "Active");
    // No click takes place; the power notice alone has to make the controller refresh button 9.
    m_switches->powerChangedElsewhere(0);
    m_controller->waitForSwitches();
    EXPECT_EQ(picture(9), "Disabled");
}

TEST_F(QuickActionsScreen, ASwitchWithoutItsFacilityIsDisabledWithTheReason)
{
    m_switches->unavailable.insert(platform::SystemSwitches::DockHide, QStringLiteral("没有程序坞"));
    // The dock counts as hidden, so a picture taken from the state alone would be Active. Being
    // unavailable must take precedence.
    m_switches->dockIsHidden = true;
    open();
    SwitchButton* dock = m_controller->button(8);
    EXPECT_FALSE(dock->isEnabled());
    EXPECT_EQ(dock->toolTip(), QStringLiteral("没有程序坞"));
    EXPECT_EQ(picture(8), "Disabled");
    // A disabled button swallows mouse clicks, so the action is called directly to show that it
    // refuses by itself and sends nothing to the system.
    m_controller->but_8Action();
    m_controller->waitForSwitches();
    EXPECT_TRUE(m_switches->calls.isEmpty());
    EXPECT_TRUE(m_controller->button(1)->isEnabled());
}

} // namespace
