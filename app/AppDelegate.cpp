/*
 * Brings the shell up in two steps, then answers the menus, the tray icon and the quick panel.
 * awakeFromNib has to run first: it reads the desktop's look into m_dark and fills the window that
 * the second step and the slots work on. applicationDidFinishLaunching then places the window,
 * adds the menus and the tray icon, and shows it. Later requests from the tray side go through
 * openWindowOn, which keeps the navigation column and ViewMan on the same tool. m_isOpenMainWindow
 * is the shared record of whether the window is up, and decides which way showMainWindow toggles.
 */
#include "app/AppDelegate.h"

#include "common/CommUti.h"
#include "app/LeftViewCtl.h"
#include "base/Log.h"
#include "app/MainWindow.h"
#include "widgets/ModuleController.h"
#include "app/ModuleTable.h"
#include "common/StringMessage.h"
#include "app/TCPreferenceWindowController.h"
#include "app/UpdateWindowController.h"
#include "app/ViewMan.h"
#include "monitor/StatusBarView.h"
#include "platform/Platform.h"
#include "tools/disk/DiskViewController.h"
#include "widgets/AppAppearance.h"
#include "widgets/DesktopIcons.h"
#include "widgets/ImageLib.h"

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStorageInfo>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QtConcurrent>

namespace {
// Other products of ours, listed in the help menu.
struct ProductPage {
    const char16_t* title;
    const char16_t* url;
};
// UTF-16 literals keep the table constexpr; createMenus turns each pair into QStrings when it adds
// the entries.
constexpr ProductPage kProductPages[] = {
    {u"BrindleMac 数据恢复", u"https://www.brindlemac.app/products/recovery/"},
    {u"BrindleMac 视频转换", u"https://www.brindlemac.app/products/video/"},
    {u"BrindleMac 手机助手", u"https://www.brindlemac.app/products/phone/"},
};
} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent), m_window(std::make_unique<MainWindow>())
{
    // Returning false makes MainWindow::closeEvent ignore the event, so the window is hidden with
    // its views intact and can be shown again.
    m_window->setCloseHandler([this] {
        // Without a tray to come back through, closing the window has to end the program.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return true;
        closeWindow();
        return false;
    });
}

// ViewMan is reset first because creatrRightView handed it the controllers. They are then deleted
// while the window still exists, since m_window is destroyed with the other members after this
// body.
AppDelegate::~AppDelegate()
{
    ViewMan::resetShared();
    m_ownedControllers.clear();
}

// Null for an id outside the array, such as -1 or 10, and for a slot that creatrRightView has not
// filled.
ModuleController* AppDelegate::controller(int id) const
{
    return id >= 0 && id < int(m_controllers.size()) ? m_controllers[size_t(id)] : nullptr;
}

void AppDelegate::awakeFromNib()
{
    // The desktop's look before the first widget: its icon theme and light or dark preference,
    // read side by side (each may be a child process to wait for).
    QFuture<QString> style = QtConcurrent::run([] { return platform::current().system().interfaceStyle(); });
    DesktopIcons::install();
    // result() blocks until the worker is done, so the look is settled before the first views are
    // built.
    m_dark = style.result() == QLatin1String("Dark");
    AppAppearance::apply(m_dark);
    createLeftView();
    // Needs createLeftView to have run: it fetches the layout installed there, and adding the
    // column first puts it on the left.
    creatrRightView();
    // Matches cell 0, which the navigation column marks as selected when it is built.
    ViewMan::returnViewMan()->showView(0);
}

void AppDelegate::createLeftView()
{
    QWidget* content = m_window->contentView();
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_leftViewCtl = new LeftViewCtl(content);
    layout->addWidget(m_leftViewCtl);
}

ModuleController* AppDelegate::createViewWith(int id)
{
    ModuleController* c = ModuleTable::createController(id, m_window->contentView());
    // ModuleController is cast across to QObject because ownership is kept through QObject
    // pointers. The factory's parent argument is undone for the controller, or the content view
    // would delete it as well.
    if (auto* object = dynamic_cast<QObject*>(c)) {
        object->setParent(nullptr); // owned here, so views go before their controllers
        m_ownedControllers.emplace_back(object);
    }
    return c;
}

void AppDelegate::creatrRightView()
{
    auto* layout = static_cast<QHBoxLayout*>(m_window->contentView()->layout());
    // The id doubles as the index into m_controllers, which has ten slots, so kCount must not grow
    // past that without enlarging the array.
    for (int id = 0; id < ModuleTable::kCount; ++id) {
        ModuleController* c = createViewWith(id);
        if (!c)
            continue;
        m_controllers[size_t(id)] = c;
        // The column has a fixed width, so with stretch 1 a single visible tool gets the rest: 940
        // - 180 = 760 pixels.
        layout->addWidget(c->getView(), 1);
        ViewMan::returnViewMan()->addView(c);
    }
    // Plain aliases into the array, tied to the ids in ModuleTable. getSystemInfo relies on 8
    // being the disk tool and darkModeChanged on 9 being the quick actions; renumbering the tools
    // means changing these too.
    m_fastCleanVC = m_controllers[0];
    m_diskVC = m_controllers[8];
    m_hightAVC = m_controllers[9];
}

void AppDelegate::applicationDidFinishLaunching()
{
    setTitleBar();
    setFontValue();
    openHomePageOnFirstLaunch();
    m_window->titleLabel()->setText(QStringLiteral("BrindleMac管家"));
    m_window->setWindowTitle(QStringLiteral("BrindleMac管家"));
    m_window->setWindowIcon(ImageLib::icon(QStringLiteral("app_icon")));
    // The menus come before addMenuBar, so m_statusBarView is still null here; the quick panel
    // entry therefore tests it when triggered.
    createMenus();
    addMenuBar();
    m_window->show();
}

void AppDelegate::setTitleBar()
{
    // Set ahead of show(), so that the first showMainWindow call hides the window instead of
    // showing it again.
    m_isOpenMainWindow = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres on the area left free by panels. With 1920 x 1040 available at the origin, the
        // centre is (959, 519) and the 940 x 600 window moves to (489, 219).
        m_window->move(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
}

void AppDelegate::setFontValue()
{
    // Three labels that only carry the product's fonts, for the screens that read them back.
    const QString family = QFontInfo(m_window->font()).family();
    QFont light(family), regular(family), bold(family);
    light.setWeight(QFont::Light);
    bold.setWeight(QFont::Bold);
    m_lightLabel = new QLabel(m_window.get());
    m_regLabe = new QLabel(m_window.get());
    m_boldLabel = new QLabel(m_window.get());
    m_lightLabel->setFont(light);
    m_regLabe->setFont(regular);
    m_boldLabel->setFont(bold);
    // Child widgets appear with their parent unless hidden explicitly; without this the empty
    // labels would lie over the window.
    for (QLabel* l : {m_lightLabel, m_regLabe, m_boldLabel})
        l->hide();
    // QFontInfo reports the family the font system really matched, which can differ from the one
    // requested.
    CommUti::writLightFont(QFontInfo(light).family());
    CommUti::writRegularFont(QFontInfo(regular).family());
    CommUti::writBoldFont(QFontInfo(bold).family());
}

void AppDelegate::openHomePageOnFirstLaunch()
{
    platform::UserDefaults& defaults = platform::current().defaults();
    if (defaults.value(QStringLiteral("FristLoad")).toString() == QLatin1String("YES"))
        return;
    // The flag is stored before the link is opened, so a missing address does not cause another
    // attempt at the next start.
    defaults.setValue(QStringLiteral("FristLoad"), QStringLiteral("YES"));
    defaults.synchronize();
    openLink(QStringLiteral("AboutURL"));
}

void AppDelegate::createMenus()
{
    QMenuBar* bar = m_window->menuBar();
    QMenu* app = bar->addMenu(QStringLiteral("BrindleMac管家"));
    app->addAction(QStringLiteral("关于 BrindleMac管家"), this, &AppDelegate::aboutAction);
    app->addAction(QStringLiteral("检查更新…"), this, &AppDelegate::checkUpdateAction);
    // Without a tray the quick panel has no icon to open from.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        app->addAction(QStringLiteral("快捷面板"), this, [this] {
            if (m_statusBarView)
                m_statusBarView->clicked();
        });
    }
    app->addSeparator();
    app->addAction(QStringLiteral("退出"), QKeySequence::Quit, qApp, &QCoreApplication::quit);

    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    help->addAction(QStringLiteral("在线帮助"), this, &AppDelegate::onlineHelp);
    help->addAction(QStringLiteral("技术支持"), this, &AppDelegate::supportCenterAction);
    help->addSeparator();
    for (const ProductPage& page : kProductPages) {
        const QUrl url(QString::fromUtf16(page.url));
        help->addAction(QString::fromUtf16(page.title), this,
                        [url] { platform::current().workspace().openUrl(url); });
    }
}

void AppDelegate::addMenuBar()
{
    m_statusItem = new QSystemTrayIcon(ImageLib::icon(QStringLiteral("menuBar")), this);
    m_statusItem->setToolTip(QStringLiteral("BrindleMac管家"));
    // setContextMenu does not take ownership of the menu, so the window is made its parent.
    auto* menu = new QMenu(m_window.get());
    // -1 brings the window forward and leaves the current tool alone.
    menu->addAction(QStringLiteral("打开 BrindleMac管家"), this, [this] { openWindowOn(-1); });
    menu->addAction(QStringLiteral("退出"), qApp, &QCoreApplication::quit);
    m_statusItem->setContextMenu(menu);
    // A click on the icon opens the quick panel.
    m_statusBarView = new StatusBarView(m_statusItem, this, this);
    // Chosen before the icon is shown, from the look read in awakeFromNib.
    m_statusBarView->changeTabarIconImage(m_dark);
    m_statusItem->show();

    m_appearance = platform::current().makeAppearanceWatcher();
    connect(m_appearance.get(), &platform::AppearanceWatcher::changed, this, &AppDelegate::darkModeChanged);
}

void AppDelegate::getSystemInfo(StatusBarView* view)
{
    QString name, freeSize;
    // The disk manager's record of the volume at "/".
    if (auto* disks = dynamic_cast<DiskViewController*>(m_diskVC)) {
        if (const VolumeObjPtr system = disks->systemVolume()) {
            name = system->volumeName;
            freeSize = system->volumeFreeSize;
        }
    }
    // Until its list exists: the volume at "/" as the file system reports it (its label, else its device).
    if (name.isEmpty()) {
        const QStorageInfo root = QStorageInfo::root();
        // Reached also when the disk record has an empty name; both values are then replaced, so
        // name and size come from one source. A volume without a label on /dev/sda2 is shown as
        // "sda2".
        name = root.name();
        if (name.isEmpty())
            name = QString::fromLocal8Bit(root.device()).section(QLatin1Char('/'), -1);
        // bytesAvailable() is -1 for an invalid volume; unclamped, the cast to quint64 would turn
        // that into an enormous size.
        freeSize = convertSize2String(quint64(qMax<qint64>(0, root.bytesAvailable())));
    }
    view->setSystemName(name);
    view->setSystemFreeSize(freeSize);
    blog("SYSTEM NAME : %@", name);
    blog("SYSTEM FREE SIZE : %@", freeSize);
}

void AppDelegate::darkModeChanged()
{
    blog("Dark mode changed");
    const QString style = platform::current().system().interfaceStyle();
    blog("--%@", style);
    m_dark = style == QLatin1String("Dark");
    AppAppearance::apply(m_dark);
    if (m_statusBarView)
        m_statusBarView->changeTabarIconImage(m_dark);
    if (auto* quickActions = dynamic_cast<QObject*>(m_hightAVC)) {
        // The method is looked up by name, so this class needs no header of that tool.
        // indexOfMethod wants the full signature with parentheses, invokeMethod the bare name;
        // checking first avoids Qt's warning when it does not exist.
        if (quickActions->metaObject()->indexOfMethod("changeDarkModeBut()") >= 0)
            QMetaObject::invokeMethod(quickActions, "changeDarkModeBut");
    }
}

// A toggle: a window that counts as open is hidden, even if it is merely behind others.
void AppDelegate::showMainWindow()
{
    if (!m_isOpenMainWindow) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        m_isOpenMainWindow = true;
    } else {
        closeWindow();
    }
}

void AppDelegate::openWindowOn(int id)
{
    // The test is essential, because showMainWindow would hide a window that is already open.
    if (!m_isOpenMainWindow)
        showMainWindow();
    m_window->raise();
    m_window->activateWindow();
    if (id < 0)
        return;
    // This only marks the cell; the content changes through the showView call after it.
    m_leftViewCtl->setSelectCellWithID(id);
    ViewMan::returnViewMan()->showView(id);
}

void AppDelegate::freeUpButtonAction()
{
    openWindowOn(1);
}

void AppDelegate::speedUpButtonAction()
{
    openWindowOn(0);
}

void AppDelegate::closeWindow()
{
    m_window->hide();
    m_isOpenMainWindow = false;
}

// Takes a key for LocalizedLinks, not an address; an empty result opens nothing.
void AppDelegate::openLink(const QString& linkKey)
{
    const QString url = LocalizedLinks::GetUrl(linkKey);
    if (!url.isEmpty())
        platform::current().workspace().openUrl(QUrl(url));
}

void AppDelegate::checkUpdateAction()
{
    // Built on first use and kept. The QPointer turns null if the window is deleted elsewhere, and
    // the next call then builds a new one.
    if (!m_checkUpdateWindow)
        m_checkUpdateWindow = new UpdateWindowController(m_window.get());
    m_checkUpdateWindow->exec();
    m_window->activateWindow();
}

void AppDelegate::supportCenterAction()
{
    openLink(QStringLiteral("SupportTeam"));
}

void AppDelegate::onlineHelp()
{
    openLink(QStringLiteral("OnlineHelp"));
}

void AppDelegate::aboutAction()
{
    TCPreferenceWindowController about(m_window.get());
    about.exec();
    m_window->activateWindow();
}
