#pragma once
// The modal window that explains how to grant full disk access before a junk scan: a 22-pixel
// title bar with a close button, an explanation, and a button that opens the system settings at
// the full-disk-access list. It only explains; the scan runs whatever the user does. UI thread.

#include <QDialog>

class QPushButton;

class FullDiskAccessViewController : public QDialog {
    Q_OBJECT
public:
    explicit FullDiskAccessViewController(QWidget* parent = nullptr);

    // Opens the settings page (only where the system has one: 10.14 and later).
    void openSetView();

    QPushButton* closeButton = nullptr;
    QPushButton* settingsButton = nullptr;

    static constexpr int kTitleBarHeight = 22;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    QPoint m_dragOffset;
    bool m_dragging = false;
};
