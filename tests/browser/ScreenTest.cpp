// The browser cleaner's screen offscreen: detection into the two tables, the tick rules, the close
// dialog with two running browsers (processes the test starts and reaps), the clean with its own
// running check, and the Safari notice.

#include "platform/linux/LinuxWorkspace.h"
#include "platform/macos/MacBrowserProfiles.h"
#include "platform/macos/MacPaths.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/browser/APFSScanWindowController.h"
#include "tools/browser/BrowserTableModel.h"
#include "tools/browser/InternetViewController.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace browserfixture;

namespace {

// SetUp writes the database at this path and the clean test counts its rows afterwards, so both
// have to resolve it from the same XDG_CONFIG_HOME.
QString chromeHistoryPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/google-chrome/Default/History");
}

// Gives each test a new fake platform, a Chrome history database on disk and a new screen. The
// helpers press the screen's own buttons and table cells, so a test goes through the same signals
// as a user's click.
class BrowserScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The config home is shared by the tests of one process; a profile left by an earlier test
        // would still be on disk when this one builds its history.
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/google-chrome")).removeRecursively();
        m_fakes = fake::installPlatform();
        // setApps() fills the item list under this same folder name, so the two strings must stay
        // equal.
        m_fakes.appInventory->segments[0] = {QStringLiteral("/apps")};
        setApps({QStringLiteral("Google Chrome"), QStringLiteral("Firefox")});
        // The counts are told apart on purpose by the clean test: urls has to drop from 120 to 0
        // while visits stays at 4.
        chromeHistory(chromeHistoryPath(),
                      {{"urls", 120}, {"visits", 4}, {"downloads", 2}, {"downloads_url_chains", 2}});
        m_window.resize(900, 600);
        m_screen = std::make_unique<InternetViewController>(&m_window);
    }
    // Destroys the screen while the window it was given still exists.
    void TearDown() override { m_screen.reset(); }

    void setApps(const QStringList& names)
    {
        // operator[] creates the folder's list on first use. Clearing it makes each call define
        // the whole set of installed apps instead of adding to the last one.
        QList<platform::InstalledItem>& items = m_fakes.appInventory->itemsByFolder[QStringLiteral("/apps")];
        items.clear();
        for (const QString& n : names) {
            platform::InstalledItem item;
            item.path = QStringLiteral("/apps/") + n;
            item.name = n;
            items << item;
        }
    }
    void scan()
    {
        // The spy must exist before the click, or a scan that ends inside the click would go
        // unseen.
        QSignalSpy done(m_screen.get(), &InternetViewController::scanFinished);
        QTest::mouseClick(m_screen->scanButton(), Qt::LeftButton);
        // wait() returns true only for a further emission, so a signal that already came during
        // the click has to be accepted through count() first.
        ASSERT_TRUE(done.count() > 0 || done.wait(30000));
    }
    void clean()
    {
        QSignalSpy done(m_screen.get(), &InternetViewController::cleanFinished);
        QTest::mouseClick(m_screen->cleanButton(), Qt::LeftButton);
        // Read before done.wait() turns the event loop, while the clean started by the click is
        // still expected to be under way.
        EXPECT_FALSE(m_screen->isCanClick()) << "the shell may not switch during a clean";
        ASSERT_TRUE(done.count() > 0 || done.wait(30000));
    }
    QString tick(BrowserTableModel* model, int row)
    {
        // The tick is drawn as an image; its accessible text in column 0 names the state, so tests
        // compare strings such as "checkbox-halfchecked" and no pixels.
        return model->data(model->index(row, 0), Qt::AccessibleTextRole).toString();
    }
    void clickTick(QTableView* table, int row)
    {
        // visualRect() is in viewport coordinates, so the click goes to the viewport; sent to the
        // table itself, it would be off by the header and frame.
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    fake::Installed m_fakes;
    QWidget m_window;
    std::unique_ptr<InternetViewController> m_screen;
};

} // namespace

// Follows ticks in both directions, from categories to browser and from browser to categories, and
// on to the clean button. Each step starts from the ticks the previous one left, so the order of
// the blocks matters.
TEST_F(BrowserScreenTest, DetectsIntoTablesAndFollowsTheTickRules)
{
    // isVisible() is true only when the parents are shown too, and clickTick() needs the cells
    // laid out.
    m_window.show();
    EXPECT_EQ(m_screen->getViewID(), 3);
    scan();
    ASSERT_EQ(m_screen->browserArr().size(), 2);
    EXPECT_TRUE(m_screen->resultView()->isVisible());
    // The scan highlights the first row by itself, so the label and the category table show Chrome
    // before anything is clicked.
    EXPECT_EQ(m_screen->broSelectIndex(), 0);
    EXPECT_EQ(m_screen->nameLabel()->text(), QStringLiteral("Google Chrome"));
    BrowserTableModel* browsers = m_screen->browserModel();
    BrowserTableModel* categories = m_screen->categoryModel();
    EXPECT_EQ(categories->rows(), m_screen->browserArr()[0]->chrArr);
    EXPECT_EQ(tick(browsers, 0), QStringLiteral("checkbox-checked"));

    // Every category unticked: the browser is unticked; one ticked again: half.
    for (int r = 0; r < categories->rowCount(); ++r)
        clickTick(m_screen->categoryTable(), r);
    EXPECT_EQ(tick(browsers, 0), QStringLiteral("checkbox-unsel"));
    EXPECT_TRUE(m_screen->cleanButton()->isEnabled()) << "Firefox is still ticked";
    clickTick(m_screen->categoryTable(), 1);
    EXPECT_EQ(tick(browsers, 0), QStringLiteral("checkbox-halfchecked"));
    EXPECT_EQ(tick(categories, 1), QStringLiteral("checkbox-checked"));
    // A half-ticked browser clicked: it and all its categories are ticked.
    clickTick(m_screen->browserTable(), 0);
    EXPECT_EQ(tick(browsers, 0), QStringLiteral("checkbox-checked"));
    for (int r = 0; r < categories->rowCount(); ++r)
        EXPECT_EQ(tick(categories, r), QStringLiteral("checkbox-checked"));
    // Nothing ticked: no clean.
    clickTick(m_screen->browserTable(), 0);
    // Row 0 was fully ticked just above and row 1 still has its tick from the scan, so one click
    // on each leaves both unticked.
    clickTick(m_screen->browserTable(), 1);
    EXPECT_FALSE(m_screen->cleanButton()->isEnabled());
    m_screen->selectBrower(false, categories->rowCount() + 3); // below the last row: ignored
    EXPECT_FALSE(m_screen->cleanButton()->isEnabled());

    // Highlighting the second browser shows its categories.
    QTest::mouseClick(m_screen->browserTable()->viewport(), Qt::LeftButton, {},
                      m_screen->browserTable()->visualRect(browsers->index(1, 1)).center());
    // The click above lands in column 1, away from the tick in column 0, and moves the highlight;
    // the label and the category table have to follow it.
    EXPECT_EQ(m_screen->broSelectIndex(), 1);
    EXPECT_EQ(m_screen->nameLabel()->text(), QStringLiteral("Firefox"));
    EXPECT_EQ(categories->rows(), m_screen->browserArr()[1]->chrArr);

    // No supported browser: empty tables, nothing addressable.
    setApps({QStringLiteral("Text Editor")});
    m_screen->backHomeButtonAction();
    scan();
    EXPECT_EQ(browsers->rowCount(), 0);
    EXPECT_EQ(categories->rowCount(), 0);
    // -1 means that no browser is highlighted.
    EXPECT_EQ(m_screen->broSelectIndex(), -1);
    // With both tables empty even row 0 is out of range. There is nothing to compare afterwards:
    // returning normally is the check.
    m_screen->selectBrower(true, 0);
    m_screen->selectBrower(false, 0);
}

// Two sleep processes play the browsers. The fake workspace lists them under browser names with
// their real pids, and onClose passes that list to the Linux closing code, so they really end. The
// first round cancels the dialog, the second one closes.
TEST_F(BrowserScreenTest, CloseDialogNamesRunningBrowsersAndClosesThem)
{
    QProcess firefox, chrome;
    firefox.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    chrome.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(firefox.waitForStarted() && chrome.waitForStarted());
    // Taken now because processId() returns 0 once a process has finished, and the pids are
    // compared after that.
    const QList<qint64> pids{firefox.processId(), chrome.processId()};
    m_fakes.workspace->launched = {
        browserfixture::runningApp(firefox.processId(), QStringLiteral("Firefox"), QStringLiteral("firefox")),
        browserfixture::runningApp(chrome.processId(), QStringLiteral("Google Chrome"),
                                   QStringLiteral("chrome"))};
    m_fakes.workspace->onClose = [this](const QList<platform::RunningApp>& apps) {
        platform::LinuxWorkspace::closeApplications(QStringLiteral("/proc"), apps, 2000);
    };
    m_window.show();

    // A bare click instead of scan(), which would wait for scanFinished while the dialog is still
    // waiting for its answer.
    QTest::mouseClick(m_screen->scanButton(), Qt::LeftButton);
    CloseBrowerWindowController* dialog = m_screen->closeBroWC();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Firefox comes first, as in the launched list and unlike the order of the installed apps.
    EXPECT_EQ(dialog->noteLabel()->text(), QStringLiteral("请关闭Firefox,Google Chrome浏览器，重新开始！"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(m_screen->startView()->isVisible());
    EXPECT_TRUE(m_fakes.workspace->closedPids.isEmpty());
    EXPECT_EQ(firefox.state(), QProcess::Running);

    // Set up before the second attempt, because closing the browsers leads on to the scan without
    // another click on the scan button.
    QSignalSpy scanned(m_screen.get(), &InternetViewController::scanFinished);
    QTest::mouseClick(m_screen->scanButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(m_screen->isClose());
    // The test is the parent of both processes: an ended child keeps its entry in /proc until
    // waitForFinished() reaps it.
    EXPECT_TRUE(firefox.waitForFinished(30000));
    EXPECT_TRUE(chrome.waitForFinished(30000));
    EXPECT_EQ(m_fakes.workspace->closedPids, pids);
    ASSERT_TRUE(scanned.wait(30000));
    EXPECT_EQ(m_screen->browserArr().size(), 2);
}

TEST_F(BrowserScreenTest, CleanAsksOnlyForTickedRunningBrowsers)
{
    m_window.show();
    scan();
    clickTick(m_screen->browserTable(), 1); // Firefox unticked
    platform::RunningApp firefox;
    // No process needs to exist behind this pid, since the dialog is only cancelled in this test.
    firefox.pid = 4242;
    firefox.name = QStringLiteral("Firefox");
    firefox.bundleIdentifier = QStringLiteral("firefox");
    // Listed only after scan(), because a scan asks about running browsers as well and would have
    // opened the dialog.
    m_fakes.workspace->launched = {firefox};

    clean();
    // The dialog may not have been created at all, or exist hidden; both mean that the user was
    // not asked.
    EXPECT_TRUE(m_screen->closeBroWC() == nullptr || !m_screen->closeBroWC()->isVisible());
    EXPECT_TRUE(m_screen->isCanClick());
    EXPECT_EQ(rowCount(chromeHistoryPath(), QStringLiteral("urls")), 0);
    EXPECT_EQ(rowCount(chromeHistoryPath(), QStringLiteral("visits")), 4);
    const BrowerObjPtr chrome = m_screen->browserArr()[0];
    EXPECT_EQ(chrome->isSelect, 0);
    for (const BrowerObjPtr& c : chrome->chrArr) {
        EXPECT_EQ(c->isSelect, 0);
        if (c->name == QLatin1String("Browsing History")) {
            EXPECT_EQ(c->size, QStringLiteral("0 项"));
        }
    }
    // The clean unticked Chrome and the test unticked Firefox, so nothing is left to clean.
    EXPECT_FALSE(m_screen->cleanButton()->isEnabled());

    // Firefox ticked while it runs: the dialog; cancelled, nothing is cleaned.
    clickTick(m_screen->browserTable(), 1);
    // clean() cannot be used here, as it would wait for cleanFinished with the dialog open.
    QTest::mouseClick(m_screen->cleanButton(), Qt::LeftButton);
    ASSERT_NE(m_screen->closeBroWC(), nullptr);
    EXPECT_TRUE(m_screen->closeBroWC()->isVisible());
    EXPECT_EQ(m_screen->closeBroWC()->noteLabel()->text(), QStringLiteral("请关闭Firefox浏览器，重新开始！"));
    EXPECT_FALSE(m_screen->isCanClick());
    QTest::mouseClick(m_screen->closeBroWC()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(m_screen->isCanClick());
    // Cancelling keeps the tick, so the user can close Firefox and press clean again.
    EXPECT_EQ(m_screen->browserArr()[1]->isSelect, 1);
    EXPECT_TRUE(m_fakes.workspace->closedPids.isEmpty());
}

TEST_F(BrowserScreenTest, SafariNoticeWhenItsFolderCannotBeWritten)
{
    QTemporaryDir root;
    // The screen already exists from SetUp, so this swap relies on it asking the platform at scan
    // time. MacPaths places the macOS folders under the temporary root.
    auto& p = platform::current();
    p.setPaths(std::make_unique<platform::MacPaths>(root.path()));
    p.setBrowserProfiles(std::make_unique<platform::MacBrowserProfiles>(p));
    const QString library = root.path() + QStringLiteral("/Users/tester/Library");
    // The Safari folder cannot be written (it is missing); its cache is there to be kept.
    TestEnv::writeSizedFile(library + QStringLiteral("/Caches/com.apple.Safari/Cache.db"), 100);
    const QString chromeCache = library + QStringLiteral("/Caches/Google/Chrome/Default/data");
    TestEnv::writeSizedFile(chromeCache, 100);
    setApps({QStringLiteral("Safari.app"), QStringLiteral("Google Chrome.app")});
    m_window.show();
    scan();
    ASSERT_EQ(m_screen->browserArr().size(), 2);
    clean();
    // The clean as a whole still finishes: Safari is left out with its cache kept, Chrome's cache
    // is removed, and the notice tells the user about the first.
    ASSERT_NE(m_screen->safariNotice(), nullptr);
    EXPECT_TRUE(m_screen->safariNotice()->isVisible());
    EXPECT_EQ(m_screen->browserArr()[0]->isSelect, 1) << "Safari keeps its ticks";
    EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/Caches/com.apple.Safari/Cache.db")));
    EXPECT_FALSE(QFileInfo::exists(chromeCache));
    QTest::mouseClick(m_screen->safariNotice()->okButton(), Qt::LeftButton);
    EXPECT_FALSE(m_screen->safariNotice()->isVisible());
}
