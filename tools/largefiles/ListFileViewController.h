#pragma once
// The large-file browser: the start page (add a folder or drop one) and the list page (the live
// outline of the size tree with check boxes, pause/stop, select-all and removal). The work itself
// is the Controller's; this screen shows it. UI thread only; its pages are owned by the container.

#include "tools/largefiles/Controller.h"
#include "tools/largefiles/RootNodeArr.h"

#include <QObject>
#include <QTimer>

#include <functional>

class FileTreeModel;
class ProgressWindowController;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeView;
class TreemapView;
class QWidget;
class SelectAllButton;
class SizeMeasureSwitch;

class ListFileViewController : public QObject, public ControllerDelegate {
    Q_OBJECT
public:
    explicit ListFileViewController(QWidget* parent, Controller* controller = &Controller::getController());
    ~ListFileViewController() override;

    QWidget* aLoadView() const { return m_aLoadView; }
    QWidget* listView() const { return m_listView; }
    bool isListPageShown() const { return m_listPageShown; }

    // A chosen or dropped folder: starts a scan when it has at least one entry.
    bool startScanWithPath(const QString& path);
    void pauseButtonClicked();
    void stopButtonClicked();
    void backButtonClicked();
    void selectAllClicked();
    void removeButtonClicked();
    // The user's answer to the removal question ("删除" gives true); tests replace it.
    void setConfirmation(std::function<bool()> confirm) { m_confirm = std::move(confirm); }
    // What removing the checked items concerns: their count and size.
    QString removalSummary() const;

    // ControllerDelegate
    void reloadTreeList() override;
    void changeSelectAllButtonState(int state, int count) override;
    void changeProgressWithPoint(int percent, const QString& path) override;

    bool isScan() const { return m_isScan; }
    int selectAllButSt() const { return m_selectAllButSt; }
    RootNodeArr& rootNodeArr() { return m_rootNodeArr; }
    FileTreeModel* model() const { return m_model; }
    QTreeView* outline() const { return m_outline; }
    TreemapView* treemap() const { return m_treemap; }
    QPushButton* viewSwitch() const { return m_viewSwitch; }
    // Data size or disk usage: what the outline and the map show and are ordered by.
    SizeMeasureSwitch* measureSwitch() const { return m_measureSwitch; }
    // Shows the size map in place of the outline, or the outline again.
    void setMapShown(bool shown);
    // Selects the node's row in the outline (its highest collapsed folder when it is hidden).
    void selectInOutline(const FileNode* node);
    QLabel* selectionLabel() const { return m_selectionLabel; }
    QLabel* freedLabel() const { return m_freedLabel; }
    QLabel* progressLabel() const { return m_progressLabel; }
    QPushButton* removeButton() const { return m_removeButton; }
    QPushButton* pauseButton() const { return m_pauseButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    ProgressWindowController* progressWindow() const { return m_progress; }
    QTimer& sortTimer() { return m_sortTimer; }

signals:
    void showListPage();
    void showStartPage();
    // A file's preview was asked for (the preview column).
    void previewRequested(const QString& path);

private:
    void updateMapBar();
    void buildStartPage(QWidget* parent);
    void buildListPage(QWidget* parent);
    void chooseFolder();
    void cellClicked(const QModelIndex& index);
    void setPauseImage(bool paused);
    void setProgressAreaVisible(bool visible);
    void releasePause();
    void scanFinished();
    void startRemoval();
    void removeEnded();

    Controller* m_controller;
    RootNodeArr m_rootNodeArr;
    FileTreeModel* m_model = nullptr;
    QWidget* m_aLoadView = nullptr;
    QWidget* m_listView = nullptr;
    QTreeView* m_outline = nullptr;
    QStackedWidget* m_views = nullptr;
    QWidget* m_mapPage = nullptr;
    TreemapView* m_treemap = nullptr;
    QPushButton* m_viewSwitch = nullptr;
    SizeMeasureSwitch* m_measureSwitch = nullptr;
    QPushButton* m_mapUpButton = nullptr;
    QLabel* m_mapPathLabel = nullptr;
    SelectAllButton* m_selectAll = nullptr;
    QLabel* m_selectionLabel = nullptr;
    QLabel* m_freedLabel = nullptr; // after a removal: what it freed
    QWidget* m_progressArea = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    ProgressWindowController* m_progress = nullptr;
    QTimer m_sortTimer;
    std::function<bool()> m_confirm;
    bool m_isScan = false;
    bool m_toTrash = false; // the confirmed removal keeps the items in the trash
    bool m_paused = false;
    bool m_listPageShown = false;
    int m_selectAllButSt = 0;
    int m_selectedRow = -1;
};
