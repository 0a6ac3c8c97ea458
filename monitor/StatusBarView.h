#pragma once
// The status item's side of the quick panel: a click opens a new panel under the tray icon (or
// closes the one showing); the panel hides 1 second after the pointer has left both the icon
// and the panel, and when it loses the focus. The tray gives no hover events, so while the panel
// shows and the pointer is not over it, the pointer's place over the icon is polled; nothing runs
// while the panel is hidden. UI thread.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QSystemTrayIcon;
class StatusBarViewDelegate;
class StatusView;

class StatusBarView : public QObject {
    Q_OBJECT
public:
    // Runs work after a delay in milliseconds; tests replace it to drive time themselves.
    using Scheduler = std::function<void(int delayMs, std::function<void()> work)>;

    StatusBarView(QSystemTrayIcon* statusItem, StatusBarViewDelegate* delegate, QObject* parent = nullptr);
    ~StatusBarView() override;

    void setScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }

    // A click on the status item.
    void clicked();
    // The panel's anchor: the middle of the icon's bottom edge (the pointer when the tray tells
    // no geometry).
    QPoint anchorPoint() const;

    // The pointer entered (true) or left (false) the status item, or the panel.
    void mouseInSelf(bool inside);
    void mouseInWindow(bool inside);
    // The panel stopped being the active window.
    void windowDidResignKey();

    // From the panel.
    void cleanWindow();
    void showMainWindow();
    void freeUpButtonAction();
    void speedUpButtonAction();

    // Redraws the icon from "menuBar" in the desktop's light or dark look (asked of the system,
    // or as the caller has just read it).
    void changeTabarIconImage();
    void changeTabarIconImage(bool dark);

    void setSystemName(const QString& name) { m_systemName = name; }
    void setSystemFreeSize(const QString& size) { m_systemFreeSize = size; }
    QString systemName() const { return m_systemName; }
    QString systemFreeSize() const { return m_systemFreeSize; }

    bool isHiddenWindow() const { return m_isHiddenWindow; }
    bool isInSelf() const { return m_isInSelf; }
    bool isInWindow() const { return m_isInWindow; }
    // The panel currently or last shown; null before the first opening.
    StatusView* statusView() const;

private:
    void check();
    void pollPointer();
    void later(std::function<void()> work);

    QSystemTrayIcon* m_statusItem;
    StatusBarViewDelegate* m_delegate;
    QPointer<StatusView> m_statusView;
    QString m_systemName;
    QString m_systemFreeSize;
    bool m_isHiddenWindow = true;
    bool m_isInSelf = false;
    bool m_isInWindow = false;
    QTimer m_pointerPoll;
    Scheduler m_scheduler;
};
