#pragma once
// The uninstall confirmation: one group per application (the bundle, then its related files),
// every record with its check box and size; "卸载" removes the ticked records through the
// UninstallRemover half a second after the window closes and shows the progress window; "取消"
// changes nothing. An application whose installer would take other packages with it starts
// unticked, with those packages listed under it. UI thread; reports of the remover are moved to
// the UI thread before any state is touched.

#include "exec/AsMDeleteExecutorDelegate.h"
#include "tools/uninstall/AMAppItem.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class UninstallProgressWindowController;
class UninstallRemover;

class AMRelatedFilesWindowController : public QDialog, private AsMDeleteExecutorDelegate {
    Q_OBJECT
public:
    explicit AMRelatedFilesWindowController(QWidget* parent = nullptr);
    ~AMRelatedFilesWindowController() override;

    // Told when an uninstall has ended (completeCleanRelatedFiles of the screen).
    void setDelegate(std::function<void()> completeCleanRelatedFiles)
    {
        m_delegate = std::move(completeCleanRelatedFiles);
    }
    void setAllRelaltedFiles(const QList<QList<AMAppItemPtr>>& groups);
    // The pause between closing and removing (0.5 s).
    void setRemoveDelay(int ms) { m_removeDelayMs = ms; }

    // The check box of a row (group or record), as a click on it.
    void clickCheckBox(QTreeWidgetItem* row);
    void selectRemoveLanguage();
    void clickedDeleteBtn();
    void doRemove();
    void uninstallEnd();

    const QList<QList<AMAppItemPtr>>& allRelaltedFiles() const { return m_allRelaltedFiles; }
    const QList<AMAppItemPtr>& selectDeletePath() const { return m_selectDeletePath; }
    // How many ticked records and how much space the uninstall concerns, beside the buttons.
    QLabel* summaryLabel() const { return m_summary; }
    bool isFail() const { return m_isFail; }
    quint64 totalSize() const { return m_totalSize; }
    QTreeWidget* outline() const { return m_outline; }
    QTreeWidgetItem* groupRow(int group) const;
    QTreeWidgetItem* recordRow(int group, int record) const;
    QString checkBoxImage(QTreeWidgetItem* row) const;
    QString sizeText(QTreeWidgetItem* row) const;
    QPushButton* uninstallButton() const { return m_uninstall; }
    QPushButton* cancelButton() const { return m_cancel; }
    UninstallProgressWindowController* progressWindow() const { return m_uninstallPWC; }
    UninstallRemover* remover() const { return m_deleteExecutor.get(); }

signals:
    // One record was reported: the percent shown now.
    void recordReported(int percent);
    // Every ticked record has been reported.
    void removalFinished();

private:
    void deleteRelatedFile(const std::shared_ptr<DeletableItem>& item) override;
    void deleteRelatedFileFail(const std::shared_ptr<DeletableItem>& item) override;
    void recordProcessed(const AMAppItemPtr& item, bool removed);
    void showProgress();
    void rebuild();
    void redraw();
    bool isTicked(const AMAppItemPtr& item) const;

    QList<QList<AMAppItemPtr>> m_allRelaltedFiles;
    QList<AMAppItemPtr> m_selectDeletePath;
    QLabel* m_summary = nullptr;
    QList<AMAppItemPtr> m_selectedRelatedFiles;
    std::unique_ptr<UninstallRemover> m_deleteExecutor;
    int m_allSelectCount = 0;
    int m_deleteCount = 0;
    quint64 m_totalSize = 0;
    bool m_isFail = false;
    bool m_toTrash = false; // read when the window is made: its caption and its removal agree
    UninstallProgressWindowController* m_uninstallPWC = nullptr;
    std::function<void()> m_delegate;
    int m_removeDelayMs = 500;

    QTreeWidget* m_outline;
    QPushButton* m_cancel;
    QPushButton* m_uninstall;
};
