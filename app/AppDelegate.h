#pragma once
// The application delegate: builds the main window with its navigation column and the ten tools,
// owns the application menu actions and the tray icon, and toggles the window. UI thread only.

#include "monitor/StatusBarViewDelegate.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

class LeftViewCtl;
class MainWindow;
class ModuleController;
class QLabel;
class QSystemTrayIcon;
class StatusBarView;
class UpdateWindowController;
namespace platform {
class AppearanceWatcher;
}

class AppDelegate : public QObject, public StatusBarViewDelegate {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Builds the window contents: navigation column, the ten tools, tool 0 shown.
    void awakeFromNib();
    // Window set-up, fonts, first-launch home page, title, tray icon.
    void applicationDidFinishLaunching();

    MainWindow* window() const { return m_window.get(); }
    LeftViewCtl* leftViewCtl() const { return m_leftViewCtl; }
    ModuleController* controller(int id) const;
    bool isOpenMainWindow() const { return m_isOpenMainWindow; }
    QSystemTrayIcon* statusItem() const { return m_statusItem; }
    StatusBarView* statusBarView() const { return m_statusBarView; }

    // The name and free space of the volume at "/" for the quick panel.
    void getSystemInfo(StatusBarView* view) override;

public slots:
    void showMainWindow() override;
    void freeUpButtonAction() override;
    void speedUpButtonAction() override;
    void closeWindow();
    void darkModeChanged();

    void checkUpdateAction();
    void supportCenterAction();
    void onlineHelp();
    void aboutAction();

private:
    void createLeftView();
    void creatrRightView();
    ModuleController* createViewWith(int id);
    void setTitleBar();
    void setFontValue();
    void openHomePageOnFirstLaunch();
    void addMenuBar();
    void createMenus();
    void openWindowOn(int id);
    void openLink(const QString& linkKey);

    std::unique_ptr<MainWindow> m_window;
    LeftViewCtl* m_leftViewCtl = nullptr;
    std::array<ModuleController*, 10> m_controllers{};
    std::vector<std::unique_ptr<QObject>> m_ownedControllers;
    ModuleController* m_fastCleanVC = nullptr;
    ModuleController* m_diskVC = nullptr;
    ModuleController* m_hightAVC = nullptr;
    QLabel* m_lightLabel = nullptr;
    QLabel* m_regLabe = nullptr;
    QLabel* m_boldLabel = nullptr;
    QSystemTrayIcon* m_statusItem = nullptr;
    StatusBarView* m_statusBarView = nullptr;
    QPointer<UpdateWindowController> m_checkUpdateWindow;
    std::unique_ptr<platform::AppearanceWatcher> m_appearance;
    bool m_isOpenMainWindow = false;
    bool m_dark = false; // the desktop's look as last read

};
