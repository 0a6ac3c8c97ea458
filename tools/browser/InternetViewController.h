#pragma once
// The browser cleaner (tool 3): start view with "扫描", the close dialog when browsers run, the
// loading view while browsers are found and catalogued on the long-work pool, then the browser
// table and the category table of the highlighted browser with their ticks, and "清理", which
// asks again for ticked browsers that run and cleans on the long-work pool. Closing browsers runs
// off the UI thread too (the platform may wait for them). Owns its nodes; UI thread.

#include "platform/Platform.h"
#include "tools/browser/BrowerObj.h"
#include "tools/browser/CloseBrowerWindowController.h"
#include "widgets/ModuleController.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

class APFSScanWindowController;
class BrowserTableModel;
class LoadingView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

class InternetViewController : public QObject,
                               public ModuleController,
                               public CloseBrowerWindowControllerDelegate {
    Q_OBJECT
public:
    explicit InternetViewController(QWidget* parent);
    ~InternetViewController() override;

    QWidget* getView() override { return m_view; }
    int getViewID() const override { return 3; }
    bool isCanClick() override { return m_isCanClick; }

    // "扫描": asks to close running browsers first, then scans.
    void checkOpenBrower();
    // Detection and cataloguing on the long-work pool; the results replace browserArr.
    void getBrowserArr();
    void backHomeButtonAction();
    // "清理".
    void cleanButtonAction();
    // Tick click on a row of the browser table (isBrowser) or of the category table.
    void selectBrower(bool isBrowser, int row);
    // Highlights a browser row: its categories fill the right table.
    void setBroSelectIndex(int row);
    void changeDetail();
    void closeBrowerButtonAction() override { m_isClose = true; }

    const QList<BrowerObjPtr>& browserArr() const { return m_browserArr; }
    int broSelectIndex() const { return m_broSelectIndex; }
    const QList<platform::RunningApp>& allOpenId() const { return m_allOpenId; }
    bool isClose() const { return m_isClose; }

    QWidget* startView() const { return m_startView; }
    QWidget* loadingPage() const { return m_loadingPage; }
    QWidget* resultView() const { return m_resultView; }
    QPushButton* scanButton() const { return m_scanButton; }
    QPushButton* cleanButton() const { return m_cleanButton; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QTableView* browserTable() const { return m_browserTable; }
    QTableView* categoryTable() const { return m_categoryTable; }
    BrowserTableModel* browserModel() const { return m_browserModel; }
    BrowserTableModel* categoryModel() const { return m_categoryModel; }
    // Created on first need.
    CloseBrowerWindowController* closeBroWC() const { return m_closeBroWC; }
    APFSScanWindowController* safariNotice() const { return m_safariNotice; }

signals:
    void scanFinished();
    void cleanFinished();

private:
    QWidget* buildView(QWidget* parent);
    QWidget* buildStart();
    QWidget* buildLoading();
    QWidget* buildResults();
    // Shows the close dialog for the names; then runs next (true: the user chose "关闭").
    void showCloseDialog(const QString& names, std::function<void(bool)> next);
    // Closes the browsers of allOpenId off the UI thread, then runs next on the UI thread.
    void doAction(std::function<void()> next);
    void showBrowsers(QList<BrowerObjPtr> browsers);
    void cleanBrowerFiles();
    void finishClean(const QList<BrowerObjPtr>& cleaned, const QList<BrowerObjPtr>& copies);
    void updateCleanButton();
    void showSafariNotice();

    QWidget* m_view = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_startView = nullptr;
    QWidget* m_loadingPage = nullptr;
    LoadingView* m_loading = nullptr;
    QWidget* m_resultView = nullptr;
    QPushButton* m_scanButton = nullptr;
    QPushButton* m_cleanButton = nullptr;
    QLabel* m_nameLabel = nullptr;
    QTableView* m_browserTable = nullptr;
    QTableView* m_categoryTable = nullptr;
    BrowserTableModel* m_browserModel = nullptr;
    BrowserTableModel* m_categoryModel = nullptr;
    CloseBrowerWindowController* m_closeBroWC = nullptr;
    APFSScanWindowController* m_safariNotice = nullptr;

    QList<BrowerObjPtr> m_browserArr;
    int m_broSelectIndex = -1;
    QList<platform::RunningApp> m_allOpenId;
    bool m_isClose = false;
    bool m_isCanClick = true;
    bool m_isScanning = false;

    QFutureWatcher<QList<BrowerObjPtr>> m_scan;
    QFutureWatcher<void> m_closing;
    QFutureWatcher<QList<BrowerObjPtr>> m_clean;
};
