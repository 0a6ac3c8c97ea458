/*
 * Lays out the quick panel and keeps its readings fresh. build() places the children at fixed
 * coordinates and wires the buttons, some straight to the StatusBarView; awake() must follow, as
 * it sets the button texts, subscribes to the shared GetSystemInfo and starts the timer. Each tick
 * requests a sample, and showReadings() copies the texts into the labels and repaints the graphs.
 * Pointer and activation events go to the delegate, which decides about closing. The two pop-ups
 * are child boxes created on demand and dropped together.
 */
#include "monitor/StatusView.h"

#include "common/CommUti.h"
#include "monitor/GetSystemInfo.h"
#include "monitor/LightViewController.h"
#include "monitor/MasterVolume.h"
#include "monitor/SonderViewController.h"
#include "monitor/StatusBarView.h"
#include "platform/Platform.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppStyle.h"
#include "widgets/HistoryGraph.h"
#include "widgets/ImageButton.h"
#include "widgets/RoundedBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>

namespace {

constexpr int kWidth = 280;
constexpr int kHeight = 312;
constexpr int kHeaderHeight = 66;
constexpr int kSampleMs = 2000;
// The pop-up boxes: 32 × 130, 4 points above the panel's bottom edge.
constexpr int kPopUpWidth = 32;
constexpr int kPopUpHeight = 130;
constexpr int kPopUpBottom = 4;
// Left edges of the pop-up boxes. build() centres the opening buttons in the same columns, so an
// open box covers its button.
constexpr int kVolumeX = 73;
constexpr int kBrightnessX = 36;

QLabel* label(QWidget* parent, const QRect& frame, int pixelSize, bool bold, AppAppearance::Tone tone,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    AppAppearance::setTextTone(l, tone);
    l->setAlignment(alignment);
    return l;
}

QPushButton* flatButton(QWidget* parent, const QString& title, const QRect& frame, ButtonLook look)
{
    auto* b = new QPushButton(title, parent);
    b->setGeometry(frame);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    QFont font = b->font();
    font.setPixelSize(13);
    b->setFont(font);
    AppStyle::setButtonLook(b, look);
    return b;
}

} // namespace

// The delegate must not be null and must outlive the panel, since the connections and event
// handlers use it unchecked. Without a parent the panel is a top-level window, which its creator
// has to delete.
StatusView::StatusView(StatusBarView* delegate) : QWidget(nullptr), m_delegate(delegate)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The panel has to become the active window, because losing that state is one of the ways it
    // gets closed.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("BrindleMac管家"));
    m_timer.setInterval(kSampleMs);
    connect(&m_timer, &QTimer::timeout, this, &StatusView::sample);
    build();
}

StatusView::~StatusView()
{
    disconnect(m_sampled);
}

SonderViewController* StatusView::volumePopUp() const
{
    return m_sonder;
}

LightViewController* StatusView::brightnessPopUp() const
{
    return m_light;
}

void StatusView::build()
{
    using Tone = AppAppearance::Tone;
    const Tone text = Tone::Text, muted = Tone::Secondary;
    m_openMainBut = new ImageButton(QStringLiteral("app_icon"), QSize(38, 38), this);
    // (66 - 38) / 2 is 14, so the icon has the same margin above, below and to its left.
    m_openMainBut->move(14, (kHeaderHeight - 38) / 2);
    m_SystemNameLabel = label(this, QRect(62, 12, kWidth - 76, 22), 15, true, Tone::OnAccent);
    m_tempVLabel = label(this, QRect(62, 34, kWidth - 76, 20), 12, false, Tone::OnAccent);

    // Tops of the three reading rows. Each row is 24 high, so the graphs, 18 high, sit 3 lower to
    // be centred.
    const int rows[] = {82, 112, 142};
    label(this, QRect(18, rows[0], 80, 24), 13, false, muted)->setText(QStringLiteral("处理器"));
    label(this, QRect(18, rows[1], 80, 24), 13, false, muted)->setText(QStringLiteral("内存"));
    label(this, QRect(18, rows[2], 80, 24), 13, false, muted)->setText(QStringLiteral("电池"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Starts 4 after the graph, which ends at 72 + 90 = 162, and ends at 166 + 96 = 262, leaving
    // the margin of 18 that the captions have on the left.
    m_CPUVLabel = label(this, QRect(166, rows[0], kWidth - 184, 24), 13, false, text, right);
    m_memoryVLabel = label(this, QRect(166, rows[1], kWidth - 184, 24), 13, false, text, right);
    // The last minutes of both readings, from the samples the panel already takes.
    const GetSystemInfo* info = GetSystemInfo::shareInstall();
    // The graph receives the address of the shared history, so that object must stay valid while
    // the graph uses it.
    m_cpuGraph = new HistoryGraph(&info->cpuHistory(), AppAppearance::Tone::GraphCpu, this);
    m_cpuGraph->setObjectName(QStringLiteral("cpuGraph"));
    m_cpuGraph->setGeometry(72, rows[0] + 3, 90, 18);
    m_memoryGraph = new HistoryGraph(&info->memoryHistory(), AppAppearance::Tone::GraphMemory, this);
    m_memoryGraph->setObjectName(QStringLiteral("memoryGraph"));
    m_memoryGraph->setGeometry(72, rows[1] + 3, 90, 18);
    m_batttyVLabel = label(this, QRect(60, rows[2], kWidth - 140, 24), 12, false, muted, right);
    m_batteryBLabel = label(this, QRect(kWidth - 78, rows[2], 60, 24), 13, false, text, right);

    const int shortcutsY = 180;
    // (280 - 36 - 10) / 2 is 117: the buttons span 18 to 135 and 145 to 262, with a gap of 10
    // between them.
    const int half = (kWidth - 18 * 2 - 10) / 2;
    m_speedUpBut =
        flatButton(this, QStringLiteral("垃圾清理"), QRect(18, shortcutsY, half, 30), ButtonLook::Flat);
    m_freeUpBut = flatButton(this, QStringLiteral("进程管理"), QRect(18 + half + 10, shortcutsY, half, 30),
                             ButtonLook::Flat);
    // Created without a title, like the quit button below; awake() supplies both.
    m_openMainButton = flatButton(this, QString(), QRect(18, 222, kWidth - 36, 34), ButtonLook::FlatGreen);

    // Top of a strip 40 high, here 268. Icons 22 high at +9 and the quit button 28 high at +6
    // share its centre line.
    const int bottomY = kHeight - 4 - 40;
    m_lightBut = new ImageButton(QStringLiteral("ic_brightness"), QSize(22, 22), this);
    m_lightBut->move(kBrightnessX + (kPopUpWidth - 22) / 2, bottomY + 9);
    m_sonderBut = new ImageButton(QStringLiteral("ic_volume"), QSize(22, 22), this);
    m_sonderBut->move(kVolumeX + (kPopUpWidth - 22) / 2, bottomY + 9);
    m_settingBut = new ImageButton(QStringLiteral("ic_setting"), QSize(22, 22), this);
    m_settingBut->move(kWidth - 96, bottomY + 9);
    m_qiutBut = flatButton(this, QString(), QRect(kWidth - 62, bottomY + 6, 46, 28), ButtonLook::Flat);

    // These slots hide the panel but do not delete it, so the button survives the click it is
    // still handling.
    connect(m_openMainBut, &ImageButton::clicked, m_delegate, &StatusBarView::showMainWindow);
    connect(m_openMainButton, &QPushButton::clicked, m_delegate, &StatusBarView::showMainWindow);
    connect(m_freeUpBut, &QPushButton::clicked, m_delegate, &StatusBarView::freeUpButtonAction);
    connect(m_speedUpBut, &QPushButton::clicked, m_delegate, &StatusBarView::speedUpButtonAction);
    connect(m_settingBut, &ImageButton::clicked, this, &StatusView::settingsClicked);
    connect(m_qiutBut, &QPushButton::clicked, this, &StatusView::quitClicked);
    connect(m_sonderBut, &ImageButton::clicked, this, &StatusView::openVolumePopUp);
    connect(m_lightBut, &ImageButton::clicked, this, &StatusView::openBrightnessPopUp);
}

void StatusView::awake()
{
    // Changes a copy of the button's own palette, so its other colours are kept.
    QPalette palette = m_openMainButton->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    m_openMainButton->setPalette(palette);
    if (CommUti::getSystemVersion() > 1299)
        m_settingBut->setToolTip(QStringLiteral("系统设置"));
    m_qiutBut->setEnabled(true);
    m_qiutBut->setText(QStringLiteral("退出"));
    m_openMainButton->setEnabled(true);
    m_openMainButton->setText(QStringLiteral("打开BrindleMac管家"));

    // The CPU step lands after getInfo returns; its texts are shown when it does.
    m_sampled =
        connect(GetSystemInfo::shareInstall(), &GetSystemInfo::sampled, this, &StatusView::showReadings);
    // Fills the labels at once instead of after the first two-second tick. The connection above
    // comes first, so that a sampled signal following this request is not missed.
    sample();
    if (!m_timer.isActive())
        m_timer.start();
    refreshVolumeIcon();
    QProcess::startDetached(
        platform::current().resources().pathForResource(QStringLiteral("IsOpen"), QString()), {});
}

void StatusView::setSystem(const QString& name, const QString& freeSize)
{
    m_SystemNameLabel->setText(name);
    m_tempVLabel->setText(QStringLiteral("可用：%1").arg(freeSize));
}

void StatusView::sample()
{
    // The request may return before the CPU step is done, so the CPU text shown next can be the
    // previous one; the sampled signal triggers a second refresh.
    GetSystemInfo::shareInstall()->getInfo();
    showReadings();
}

void StatusView::showReadings()
{
    const GetSystemInfo* info = GetSystemInfo::shareInstall();
    // A null text means there is no reading, and the label then keeps what it shows; the same
    // holds for the three below.
    if (!info->cpuB().isNull())
        m_CPUVLabel->setText(QStringLiteral("负载: %1").arg(info->cpuB()));
    if (!info->memoryB().isNull())
        m_memoryVLabel->setText(QStringLiteral("压力: %1").arg(info->memoryB()));
    // Only %1 is replaced and the last percent sign is literal: "85" becomes "85%".
    if (!info->batteryB().isNull())
        m_batteryBLabel->setText(QStringLiteral("%1%").arg(info->batteryB()));
    if (!info->batteryT().isNull())
        m_batttyVLabel->setText(info->batteryT());
    m_cpuGraph->update();
    m_memoryGraph->update();
}

void StatusView::refreshVolumeIcon()
{
    // Uses the same one-percent limit as the volume pop-up: 0.005 gives 0.5 and the disabled icon.
    // A failed reading is 0 and looks the same.
    m_sonderBut->setImageName(getMasterVolume() * 100 < 1 ? QStringLiteral("ic_volume_disable")
                                                          : QStringLiteral("ic_volume"));
}

void StatusView::openVolumePopUp()
{
    // Drops a box that is still open, together with the controller inside it, so there is at most
    // one; on the first opening there is nothing to delete.
    delete m_sonderBox;
    m_sonderBox = new RoundedBox(15, AppAppearance::Tone::Surface, this);
    m_sonderBox->setGeometry(kVolumeX, kHeight - kPopUpBottom - kPopUpHeight, kPopUpWidth, kPopUpHeight);
    m_sonder = new SonderViewController(m_sonderBox);
    m_sonder->setGeometry(m_sonderBox->rect().adjusted(0, 0, 0, 0));
    connect(m_sonderBox, &RoundedBox::pointerLeft, this, &StatusView::closePopUps);
    m_sonderBox->show();
    m_sonderBox->raise();
    // Unlike the brightness, the volume is read directly in this call, so the slider is right
    // before control returns to the event loop.
    m_sonder->showVolume();
}

void StatusView::openBrightnessPopUp()
{
    delete m_lightBox;
    m_lightBox = new RoundedBox(15, AppAppearance::Tone::Surface, this);
    m_lightBox->setGeometry(kBrightnessX, kHeight - kPopUpBottom - kPopUpHeight, kPopUpWidth, kPopUpHeight);
    m_light = new LightViewController(m_lightBox);
    m_light->setGeometry(m_lightBox->rect());
    connect(m_lightBox, &RoundedBox::pointerLeft, this, &StatusView::closePopUps);
    m_lightBox->show();
    m_lightBox->raise();
    // Returns at once: the slider stands at its middle until the helper answers. If the box is
    // gone by then, the controller's guarded pointer discards the result.
    m_light->readBrightness();
}

void StatusView::closePopUps()
{
    // Deleted later: the leave event that asks for this is still being delivered to a box.
    if (m_sonderBox)
        m_sonderBox->deleteLater();
    if (m_lightBox)
        m_lightBox->deleteLater();
    // Cleared now, though the boxes live until the event loop deletes them: an opening in between
    // then starts afresh and does not delete a box whose event is still being handled.
    m_sonderBox = nullptr;
    m_lightBox = nullptr;
    // The slider or the mute button may have changed the volume while the box was open, so the
    // panel's own icon is read again.
    refreshVolumeIcon();
}

void StatusView::settingsClicked()
{
    platform::SettingsApplication& settings = platform::current().settingsApplication();
    settings.openSettingsApplication(settings.settingsApplication());
    m_delegate->cleanWindow();
}

void StatusView::quitClicked()
{
    // Ends the event loop, making exec() return 1.
    QCoreApplication::exit(1);
}

void StatusView::enterEvent(QEnterEvent* event)
{
    m_delegate->mouseInWindow(true);
    QWidget::enterEvent(event);
}

void StatusView::leaveEvent(QEvent* event)
{
    m_delegate->mouseInWindow(false);
    QWidget::leaveEvent(event);
}

void StatusView::changeEvent(QEvent* event)
{
    // The event comes both on gaining and on losing activation, and only the loss counts. The
    // visibility test keeps a panel that is already hidden from reporting a loss of focus.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        m_delegate->windowDidResignKey();
    QWidget::changeEvent(event);
}

void StatusView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Background first, then the header over it, then the lines, so that the frame stays on top of
    // both fills.
    p.fillRect(rect(), AppAppearance::color(AppAppearance::Tone::Panel));
    p.fillRect(QRect(0, 0, width(), kHeaderHeight), AppAppearance::color(AppAppearance::Tone::AccentFill));
    p.setPen(AppAppearance::color(AppAppearance::Tone::Line));
    // At 312 - 48 = 264, which is 4 above the strip of bottom buttons.
    p.drawLine(0, kHeight - 48, width(), kHeight - 48);
    // A one-pixel outline covers one column and one row more than its rectangle, so both are taken
    // off to keep the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
