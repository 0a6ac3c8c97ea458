/*
 * Lays out nine switch cards in three columns and keeps each picture in step with the system. Most
 * clicks pass through click(), which flips the picture and hands the command to queue(); queue()
 * runs it on the single worker thread, reads the state back and posts it to show(). Dark mode, the
 * screen saver and keep-awake take paths of their own. Widgets and m_available are left to the UI
 * thread, so the worker reaches them only through posted calls. Worker jobs capture this, which
 * ties their lifetime to the controller's.
 */
#include "tools/toggles/HightActionViewController.h"

#include "platform/Platform.h"
#include "tools/toggles/SwitchButton.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageView.h"
#include "widgets/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using Toggle = SystemToggles::Toggle;

// Rows are looked up by Toggle value, so their order must match that enumeration; a misplaced row
// would give a card another switch's texts and icons.
struct SwitchLook {
    const char* title;
    const char* detail;
    const char* iconOn;
    const char* iconOff;
};

// Panel order; the screen saver, keep-awake and Bluetooth keep one icon in both states.
const SwitchLook kLooks[SystemToggles::kCount] = {
    {"隐藏桌面图标", "隐藏桌面上的图标", "ic_desk_off", "ic_desktop"},
    {"深色模式", "切换深色外观", "ic_dark", "ic_light"},
    {"显示隐藏文件", "显示隐藏的文件", "ic_unhide", "ic_hide"},
    {"屏幕保护", "立即启动屏幕保护", "ic_screensaver", "ic_screensaver"},
    {"保持唤醒", "阻止显示器休眠", "ic_awake", "ic_awake"},
    {"勿扰模式", "暂停通知横幅", "ic_notice_close", "ic_notice"},
    {"夜览", "减少屏幕蓝光", "ic_Nighton", "ic_Night"},
    {"隐藏程序坞", "自动隐藏程序坞", "ic_dock_off", "ic_dock"},
    {"蓝牙", "打开或关闭蓝牙", "ic_bluetooth", "ic_bluetooth"},
};

// The readers at load, after night light, in this order.
const Toggle kLoadOrder[] = {SystemToggles::DesktopIcons, SystemToggles::DockHide,
                             SystemToggles::Bluetooth,    SystemToggles::HiddenFiles,
                             SystemToggles::DoNotDisturb, SystemToggles::DarkMode};

} // namespace

HightActionViewController::HightActionViewController(QWidget* parent)
    : QObject(parent), m_view(new QWidget(parent)), m_toggles(this)
{
    m_worker.setMaxThreadCount(1); // one at a time, in click order
    m_view->setObjectName(QStringLiteral("HightActionViewController"));
    AppAppearance::setSheet(
        m_view,
        QStringLiteral("QWidget#HightActionViewController { background: palette(base); }"
                       "QFrame#switchCard { background: {panel}; border: 1px solid {line}; "
                       "border-radius: 8px; }"
                       "QLabel#switchTitle { color: {text}; font-size: 14px; }"
                       "QLabel#switchDetail { color: {quiet}; font-size: 12px; }"
                       "QLabel#switchTitle:disabled, QLabel#switchDetail:disabled { color: {faint}; }"));

    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(30, 26, 30, 30);
    layout->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("快捷操作"), m_view);
    title->setObjectName(QStringLiteral("titleLabel"));
    AppAppearance::setSheet(title, QStringLiteral("color: {text}; font-size: 22px;"));
    auto* subtitle = new QLabel(QStringLiteral("一键切换常用的系统设置"), m_view);
    AppAppearance::setSheet(subtitle, QStringLiteral("color: {quiet}; font-size: 13px;"));
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(18);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    for (int i = 0; i < SystemToggles::kCount; ++i) {
        auto* card = new QFrame(m_view);
        card->setObjectName(QStringLiteral("switchCard"));
        card->setMinimumHeight(84);
        auto* row = new QHBoxLayout(card);
        // Room for the longest line at the window's least width: a wrapped line left one
        // character alone on a second line.
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        m_icons[i] = new ImageView(QLatin1String(kLooks[i].iconOff), card);
        m_icons[i]->setObjectName(QStringLiteral("icon_%1").arg(i + 1));
        m_icons[i]->setFixedSize(32, 32);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        // The titles hold Chinese text and need UTF-8 decoding, while the icon names are plain
        // ASCII and pass as Latin-1.
        m_labels[i] = new QLabel(QString::fromUtf8(kLooks[i].title), card);
        m_labels[i]->setObjectName(QStringLiteral("switchTitle"));
        auto* detail = new QLabel(QString::fromUtf8(kLooks[i].detail), card);
        detail->setObjectName(QStringLiteral("switchDetail"));
        texts->addStretch();
        texts->addWidget(m_labels[i]);
        texts->addWidget(detail);
        texts->addStretch();
        m_buttons[i] = new SwitchButton(card);
        m_buttons[i]->setObjectName(QStringLiteral("but_%1").arg(i + 1));
        row->addWidget(m_icons[i]);
        row->addLayout(texts, 1);
        row->addWidget(m_buttons[i], 0, Qt::AlignVCenter);
        // The index splits into row and column: index 7, the eighth card, lands in row 2, column
        // 1, the middle of the last row.
        grid->addWidget(card, i / 3, i % 3);
        // A switch counts as usable until readSwitches() finds a reason against it. show() forces
        // an unusable switch to off, so this has to be set before awakeFromNib() shows the first
        // states.
        m_available[i] = true;
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    layout->addLayout(grid);
    layout->addStretch();

    // The button index here and the Toggle used inside the slot must name the same switch, because
    // the result is shown on m_buttons[toggle]: but_1Actton serves button 0 and works on
    // DesktopIcons.
    connect(m_buttons[0], &QAbstractButton::clicked, this, &HightActionViewController::but_1Actton);
    connect(m_buttons[1], &QAbstractButton::clicked, this, &HightActionViewController::but_2Actton);
    connect(m_buttons[2], &QAbstractButton::clicked, this, &HightActionViewController::but_3Actton);
    connect(m_buttons[3], &QAbstractButton::clicked, this, &HightActionViewController::but_4Actton);
    connect(m_buttons[4], &QAbstractButton::clicked, this, &HightActionViewController::but_5Actton);
    connect(m_buttons[5], &QAbstractButton::clicked, this, &HightActionViewController::but_6Actton);
    connect(m_buttons[6], &QAbstractButton::clicked, this, &HightActionViewController::but_7Action);
    connect(m_buttons[7], &QAbstractButton::clicked, this, &HightActionViewController::but_8Action);
    connect(m_buttons[8], &QAbstractButton::clicked, this, &HightActionViewController::but_9Action);
    // The signal only prompts a fresh reading, which queues behind commands already waiting on the
    // worker.
    connect(&platform::current().systemSwitches(), &platform::SystemSwitches::bluetoothPowerChanged, this,
            &HightActionViewController::getBuleIsOpen);

    // Comes last because it shows states at once and needs the buttons and icons in place.
    awakeFromNib();
}

HightActionViewController::~HightActionViewController()
{
    // Queued jobs use this and m_toggles, so they must finish before any member goes. Results they
    // post to a destroyed object are dropped by Qt.
    m_worker.waitForDone();
}

// The screen saver and keep-awake are shown here directly, as neither appears among the load
// readers: the first has no lasting state, and the second is a flag in this program that costs
// nothing to read.
void HightActionViewController::awakeFromNib()
{
    show(SystemToggles::ScreenSaver, false);
    show(SystemToggles::KeepAwake, m_toggles.isKeepAwake());
    // Which switches the system can serve, then their states in the panel's order.
    AfterFirstFrame::run(this, [this] { m_worker.start([this] { readSwitches(); }); });
}

// Collects all the reasons before reading any state, so that switches which cannot be served are
// never asked for one.
void HightActionViewController::readSwitches()
{
    QList<QPair<Toggle, QString>> reasons;
    for (int i = 0; i < SystemToggles::kCount; ++i) {
        const QString reason = m_toggles.unavailableReason(Toggle(i));
        if (!reason.isEmpty())
            reasons.append({Toggle(i), reason});
    }
    // Posted ahead of the states. Calls posted to one object from one thread arrive in order, so
    // the unusable switches are disabled before the first state is shown.
    QMetaObject::invokeMethod(this, [this, reasons] {
        for (const auto& [toggle, reason] : reasons)
            showUnavailable(toggle, reason);
    });
    auto post = [this](Toggle toggle, bool on) {
        QMetaObject::invokeMethod(this, [this, toggle, on] { show(toggle, on); });
    };
    // A local copy of the answer: m_available belongs to the UI thread, and the call that updates
    // it may not have run yet.
    bool unavailable[SystemToggles::kCount] = {};
    for (const auto& [toggle, reason] : reasons)
        unavailable[toggle] = true;
    if (!unavailable[SystemToggles::NightLight])
        post(SystemToggles::NightLight, m_toggles.getIsOpenNight());
    for (Toggle toggle : kLoadOrder)
        if (!unavailable[toggle])
            post(toggle, m_toggles.state(toggle));
}

// The picture set here is also the stored state, which click() reads back through isActive().
// Every result passes through this method, so a late reading cannot turn an unusable switch on.
void HightActionViewController::show(Toggle toggle, bool on)
{
    if (!m_available[toggle])
        on = false;
    m_buttons[toggle]->setImage(on ? SwitchButton::kActive : SwitchButton::kDisabled);
    m_icons[toggle]->setImageName(QLatin1String(on ? kLooks[toggle].iconOn : kLooks[toggle].iconOff));
}

void HightActionViewController::showUnavailable(Toggle toggle, const QString& reason)
{
    // Cleared first, so that show() and any result still on its way leave the switch off.
    m_available[toggle] = false;
    show(toggle, false);
    m_buttons[toggle]->setEnabled(false);
    m_labels[toggle]->setEnabled(false);
    // The card, which is the button's parent, gets the reason too, so that it also appears over
    // the texts and the empty space. The casts give the list one element type.
    for (QWidget* w : {static_cast<QWidget*>(m_buttons[toggle]), static_cast<QWidget*>(m_icons[toggle]),
                       static_cast<QWidget*>(m_labels[toggle]), m_buttons[toggle]->parentWidget()})
        w->setToolTip(reason);
}

// An empty work makes this a pure refresh, as changeDarkModeBut() and getBuleIsOpen() use it. The
// reading follows the work in the same job, so no other queued command can slip between them.
void HightActionViewController::queue(Toggle toggle, std::function<void()> work, std::function<bool()> read)
{
    m_worker.start([this, toggle, work = std::move(work), read = std::move(read)] {
        if (work)
            work();
        const bool on = read();
        QMetaObject::invokeMethod(this, [this, toggle, on] { show(toggle, on); });
    });
}

void HightActionViewController::click(Toggle toggle, std::function<void(bool wasOn)> command)
{
    if (!m_available[toggle])
        return;
    // Must be read before show() flips the picture. With the dock switch Active, on is true, the
    // picture goes to off, the command receives true and calls setDockHide(false), and the state
    // read afterwards replaces the guess.
    const bool on = m_buttons[toggle]->isActive();
    show(toggle, !on);
    queue(
        toggle, [command = std::move(command), on] { command(on); },
        [this, toggle] { return m_toggles.state(toggle); });
}

// The order matters: once the pool is idle every result has been posted, and only then does
// delivering this object's pending calls show them all. Call it on the UI thread.
void HightActionViewController::waitForSwitches()
{
    m_worker.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Reads the effective appearance, whereas the load reading goes through state() and the interface
// style.
void HightActionViewController::changeDarkModeBut()
{
    if (m_available[SystemToggles::DarkMode])
        queue(SystemToggles::DarkMode, {}, [this] { return m_toggles.isDarkAppearance(); });
}

void HightActionViewController::getBuleIsOpen()
{
    if (m_available[SystemToggles::Bluetooth])
        queue(SystemToggles::Bluetooth, {}, [this] { return m_toggles.getBuleIsOpen(); });
}

void HightActionViewController::but_1Actton()
{
    click(SystemToggles::DesktopIcons, [this](bool) { m_toggles.setShowDesktopIcon(); });
}

void HightActionViewController::but_2Actton()
{
    if (!m_available[SystemToggles::DarkMode])
        return;
    // The new state follows the effective appearance, not the picture; the window takes the new
    // look at once, with or without a desktop that tells of the change.
    m_worker.start([this] {
        // The change and the reading share one job, so the value posted is the one found after the
        // change. Unlike click(), nothing is flipped in advance.
        m_toggles.updateDarkMode();
        const bool on = m_toggles.isDarkAppearance();
        QMetaObject::invokeMethod(this, [this, on] {
            show(SystemToggles::DarkMode, on);
            // Applied only on a difference, so a window that already has the right look is not
            // styled again.
            if (on != AppAppearance::isDark())
                AppAppearance::apply(on);
        });
    });
}

void HightActionViewController::but_3Actton()
{
    click(SystemToggles::HiddenFiles, [this](bool) { m_toggles.setShowAllFiles(); });
}

void HightActionViewController::but_4Actton()
{
    if (!m_available[SystemToggles::ScreenSaver])
        return;
    // Starting the screen saver is a momentary action: the switch stays off and no state is read
    // back.
    show(SystemToggles::ScreenSaver, false);
    m_worker.start([this] { m_toggles.startScreenSaver(); });
}

void HightActionViewController::but_5Actton()
{
    if (!m_available[SystemToggles::KeepAwake])
        return;
    // Runs on the UI thread, not the worker, because setKeepAwake() may start or stop a QTimer,
    // which must happen in the timer's own thread. The flag is read again afterwards because a
    // refused request leaves it unchanged.
    m_toggles.setKeepAwake(!m_toggles.isKeepAwake());
    show(SystemToggles::KeepAwake, m_toggles.isKeepAwake());
}

void HightActionViewController::but_6Actton()
{
    click(SystemToggles::DoNotDisturb, [this](bool) { m_toggles.setDoNotDisturb(); });
}

void HightActionViewController::but_7Action()
{
    // The returned success is not needed: a failed change restores the record, and the reading
    // that follows shows it.
    click(SystemToggles::NightLight, [this](bool) { m_toggles.setNightLight(); });
}

void HightActionViewController::but_8Action()
{
    // Unlike the commands that invert what the system reports, this one and Bluetooth set the
    // opposite of the picture that was clicked.
    click(SystemToggles::DockHide, [this](bool on) { m_toggles.setDockHide(!on); });
}

void HightActionViewController::but_9Action()
{
    click(SystemToggles::Bluetooth, [this](bool on) { m_toggles.setBluetoothPower(!on); });
}
