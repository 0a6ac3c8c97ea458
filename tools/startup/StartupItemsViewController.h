#pragma once
// The startup-items tool (tool 7): the user's login items, one row per distinct path, added
// through a chooser and removed by row or all ticked at once. The list is the platform's
// LoginItems, read on the long-work pool and shown on the UI thread; every shell query, every
// change of the list and every add or removal refreshes it. Ticks survive a refresh by path.
// Owns its records, the list's observer and the running refresh; UI thread.

#include "widgets/ModuleController.h"
#include "base/TriStateSelection.h"
#include "tools/startup/ASLoginStartItem.h"

#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <memory>

class QPushButton;
class QTableView;
class SelectAllButton;
class StartupItemsModel;
class ImageButton;

namespace platform {
class LoginItemsObserver;
}

class StartupItemsViewController : public QObject, public ModuleController {
    Q_OBJECT
public:
    // Chooses paths starting at a folder; calls done only when the user confirms.
    using Chooser = std::function<void(QWidget* window, const QString& startFolder,
                                       std::function<void(QStringList)> done)>;

    explicit StartupItemsViewController(QWidget* parent);
    ~StartupItemsViewController() override;

    QWidget* getView() override { return m_view; }
    int getViewID() const override { return 7; }
    // Starts a refresh and always answers yes.
    bool isCanClick() override;

    // A refresh, unless one or a removal runs (one asked for during a refresh follows it).
    void updateLoginItemsList();
    void loginItemsListDidChange() { updateLoginItemsList(); }
    // The chooser; what the user confirms is appended to the list, then the list is refreshed.
    void addButtonAction();
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    // Ticks or unticks the highlighted row.
    void setHideStar();
    void setAllSelectOrNoSelect();
    // Removes every entry with the highlighted row's path.
    void removeItemsAction();
    // "移除": removes every entry of every ticked row.
    void removeButtonActoion();
    void changeSelectAllButtonState();

    const QList<ASLoginStartItemPtr>& allItems() const { return m_allItems; }
    const QList<ASLoginStartItemPtr>& deleteItems() const { return m_deleteItems; }
    TriStateSelection::State aSelectAllState() const { return m_aSelectAllState; }
    bool isScan() const { return m_isScan; }
    bool isDeleteing() const { return m_isDeleteing; }
    QTableView* tableView() const { return m_table; }
    StartupItemsModel* model() const { return m_model; }
    SelectAllButton* selectAllButton() const { return m_selectAll; }
    QPushButton* removeButton() const { return m_removeButton; }
    ImageButton* addButton() const { return m_addButton; }

signals:
    // A refresh has been shown.
    void listUpdated();

private:
    QWidget* buildView(QWidget* parent);
    void getAllItmes();
    void showItems(QList<ASLoginStartItemPtr> rows);
    int removeEntriesWithPath(const QString& path);

    QWidget* m_view = nullptr;
    QTableView* m_table = nullptr;
    StartupItemsModel* m_model = nullptr;
    SelectAllButton* m_selectAll = nullptr;
    QPushButton* m_removeButton = nullptr;
    ImageButton* m_addButton = nullptr;

    QList<ASLoginStartItemPtr> m_allItems;
    QList<ASLoginStartItemPtr> m_deleteItems;
    QStringList m_tickedPaths; // the ticks of the rows a running refresh replaces
    TriStateSelection::State m_aSelectAllState = TriStateSelection::State::None;
    bool m_isScan = false;
    bool m_isDeleteing = false;
    bool m_refreshAgain = false;
    QFutureWatcher<QList<ASLoginStartItemPtr>> m_scan;
    std::unique_ptr<platform::LoginItemsObserver> m_observer;
    Chooser m_chooser;
};
