#pragma once
// The main window: a title band, the navigation column and the content area. Closing it only
// hides it; the delegate decides what that means.

#include <QMainWindow>

#include <functional>

class QLabel;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 940;
    static constexpr int kHeight = 600;
    static constexpr int kTitleBarHeight = 20;

    explicit MainWindow(QWidget* parent = nullptr);

    QWidget* contentView() const { return m_content; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* titleBarView() const { return m_titleBar; }
    // Called instead of closing; return true to let the window close for real.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_content;
    QWidget* m_titleBar;
    QLabel* m_titleLabel;
    std::function<bool()> m_closeHandler;
};
