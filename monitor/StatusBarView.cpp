/*
 * Opens, places and closes the quick panel, steered by three flags: panel hidden, pointer on the
 * icon, pointer on the panel. clicked() builds a new StatusView and starts the poll; the poll and
 * the panel's enter and leave events update the flags and schedule check(), which closes only if
 * both pointer flags are clear at that moment. The panel's actions call cleanWindow() first and
 * then the delegate.
 */
#include "monitor/StatusBarView.h"

#include "monitor/StatusBarViewDelegate.h"
#include "monitor/StatusView.h"
#include "platform/Platform.h"
#include "widgets/ImageLib.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {
constexpr int kHideDelayMs = 1000;
constexpr int kPanelDistance = 5;
constexpr int kPointerPollMs = 150;
} // namespace

StatusBarView::StatusBarView(QSystemTrayIcon* statusItem, StatusBarViewDelegate* delegate, QObject* parent)
    : QObject(parent), m_statusItem(statusItem), m_delegate(delegate)
{
    m_pointerPoll.setInterval(kPointerPollMs);
    connect(&m_pointerPoll, &QTimer::timeout, this, &StatusBarView::pollPointer);
    if (m_statusItem) {
        connect(m_statusItem, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger)
                        clicked();
                });
    }
}

StatusBarView::~StatusBarView()
{
    // The panel has no parent widget, so it is deleted here; the guarded pointer is null if it is
    // already gone.
    delete m_statusView;
}

StatusView* StatusBarView::statusView() const
{
    return m_statusView;
}

void StatusBarView::later(std::function<void()> work)
{
    if (m_scheduler) {
        m_scheduler(kHideDelayMs, std::move(work));
        return;
    }
    // With this as context the call is dropped if the object is destroyed first.
    QTimer::singleShot(kHideDelayMs, this, std::move(work));
}

QPoint StatusBarView::anchorPoint() const
{
    const QRect icon = m_statusItem ? m_statusItem->geometry() : QRect();
    // QRect::bottom() is the last row inside, hence the 1: an icon at (100, 0) of 22 x 24 gives
    // (111, 24).
    if (icon.isValid() && !icon.isEmpty())
        return QPoint(icon.x() + icon.width() / 2, icon.bottom() + 1);
    return QCursor::pos();
}

void StatusBarView::clicked()
{
    if (!m_isHiddenWindow) {
        cleanWindow();
        return;
    }
    // Asked first, because its answers are the name and free size that setSystem() gets below.
    if (m_delegate)
        m_delegate->getSystemInfo(this);
    m_isHiddenWindow = false;
    // Closing only hid the previous panel; it is replaced here.
    delete m_statusView;
    m_statusView = new StatusView(this);
    m_statusView->awake();
    m_statusView->setSystem(m_systemName, m_systemFreeSize);

    // Below the anchor at the panel's distance, centred on it, kept on the anchor's screen.
    const QPoint anchor = anchorPoint();
    const QSize size = m_statusView->size();
    QRect frame(QPoint(anchor.x() - size.width() / 2, anchor.y() + kPanelDistance), size);
    if (const QScreen* screen = QGuiApplication::screenAt(anchor)) {
        const QRect area = screen->availableGeometry();
        // The anchor lies under the icon, so the icon's height comes off too: icon rows 1030 to
        // 1069 give anchor 1070 and a panel bottom of 1025.
        if (frame.bottom() > area.bottom()) // a tray at the bottom of the screen: above it instead
            frame.moveBottom(anchor.y() - kPanelDistance -
                             (m_statusItem ? m_statusItem->geometry().height() : 0));
        // The inner qMax keeps the upper bound from falling below the lower one when the panel is
        // wider than the area. For columns 0 to 1919 and width 280 the largest left is 1640.
        frame.moveLeft(
            qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width() + 1)));
        frame.moveTop(qMax(frame.top(), area.top()));
    }
    m_statusView->move(frame.topLeft());
    m_statusView->show();
    m_statusView->raise();
    m_statusView->activateWindow();
    // Seeds the flag so that the first poll reports only a real change.
    m_isInSelf = m_statusItem && m_statusItem->geometry().contains(QCursor::pos());
    m_pointerPoll.start();
}

void StatusBarView::pollPointer()
{
    if (!m_statusItem)
        return;
    const QRect icon = m_statusItem->geometry();
    const bool inside = icon.isValid() && icon.contains(QCursor::pos());
    // Only a change is passed on; otherwise every tick off the icon would schedule another check.
    if (inside != m_isInSelf)
        mouseInSelf(inside);
}

void StatusBarView::mouseInSelf(bool inside)
{
    m_isInSelf = inside;
    // The flags are read when the delay ends, so coming back within it keeps the panel open.
    if (!inside)
        later([this] { check(); });
}

void StatusBarView::mouseInWindow(bool inside)
{
    m_isInWindow = inside;
    // Over the panel the pointer is not over the icon: no need to ask where it is.
    if (inside) {
        m_pointerPoll.stop();
        m_isInSelf = false;
    } else if (!m_isHiddenWindow) {
        m_pointerPoll.start();
    }
    later([this] { check(); });
}

void StatusBarView::windowDidResignKey()
{
    // No delay here, but the pointer flags still count: if a click on the icon takes the focus,
    // the panel stays for clicked() to close, rather than closing now and being reopened by that
    // click.
    check();
}

void StatusBarView::check()
{
    if (m_isHiddenWindow || m_isInSelf || m_isInWindow)
        return;
    cleanWindow();
}

void StatusBarView::cleanWindow()
{
    m_pointerPoll.stop();
    if (m_statusView) {
        m_statusView->stopTimer();
        m_statusView->hide();
    }
    m_isHiddenWindow = true;
    m_isInWindow = false;
}

void StatusBarView::showMainWindow()
{
    cleanWindow();
    if (m_delegate)
        m_delegate->showMainWindow();
}

void StatusBarView::freeUpButtonAction()
{
    cleanWindow();
    if (m_delegate)
        m_delegate->freeUpButtonAction();
}

void StatusBarView::speedUpButtonAction()
{
    cleanWindow();
    if (m_delegate)
        m_delegate->speedUpButtonAction();
}

void StatusBarView::changeTabarIconImage()
{
    if (m_statusItem)
        changeTabarIconImage(platform::current().system().interfaceStyle() == QLatin1String("Dark"));
}

void StatusBarView::changeTabarIconImage(bool dark)
{
    if (!m_statusItem)
        return;
    // A template image: the icon's shape in the tray's text colour of the current look.
    QIcon icon;
    for (int side : {16, 22, 32, 44}) {
        QPixmap shape = ImageLib::pixmap(QStringLiteral("menuBar"), QSize(side, side));
        if (shape.isNull())
            continue;
        QPainter p(&shape);
        // Keeps the shape's alpha and replaces its colour, so transparent pixels stay transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shape.rect(), dark ? QColor(240, 240, 240) : QColor(40, 40, 40));
        // The painter must release the pixmap before it is copied into the icon.
        p.end();
        icon.addPixmap(shape);
    }
    m_statusItem->setIcon(icon);
}
