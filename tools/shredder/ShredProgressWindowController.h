#pragma once
// The shred window: asks for confirmation with the erase level, shows the progress of the run
// and ends on a success or failure view. It does no erasing itself: its delegate starts and
// stops the run and reports back. Movable by its background; closes only from the confirmation
// and result views. UI thread.

#include "tools/shredder/FormatLTypeViewController.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class ShredProgressWindowDelegate {
public:
    virtual ~ShredProgressWindowDelegate() = default;
    virtual void doDeleteButtonClick() {}
    virtual void cancelShred() {}
};

class ShredProgressWindowController : public QDialog, public FormatLTypeViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMenuAutoCloseMs = 2000;

    explicit ShredProgressWindowController(QWidget* parent = nullptr);
    void setDelegate(ShredProgressWindowDelegate* delegate) { m_delegate = delegate; }

    // Shown on the confirmation view under the level; hidden when empty.
    void setMediumWarning(const QString& text);
    // Under the confirmation's question: how many items and how much space the erase concerns.
    void setSummary(const QString& text);
    // The level text for a tag's decimal text "0" ... "7".
    void setLevelStr(const QString& tagText);

    void changeProgressValue(int percent, const QString& path);
    // Within the file being overwritten: the pass (1-based) of passes and the percent of it done.
    void changePassProgress(int pass, int passes, int percent);
    // freed: the space-freed line under the result (none when empty).
    void showSeccView(const QString& freed = QString());
    // note: the failure view's text; failedItems are listed under it.
    void showFailView(const QString& note, const QStringList& failedItems = {},
                      const QString& freed = QString());

    // The level menu (openMenuAction: is the level button).
    void openMenuAction();
    FormatLTypeViewController* menu() const { return m_menu; }
    const QTimer& menuCloseTimer() const { return m_menuCloseTimer; }
    void selectFormatbyType(int tag) override;
    void mouseEixtView(bool exited) override;

    // Parts, for the screen's own use and for tests.
    QWidget* makeSureView() const { return m_makeSureView; }
    QWidget* progressBlowView() const { return m_progressBlowView; }
    QWidget* successBlowView() const { return m_successBlowView; }
    QWidget* failBlowView() const { return m_failBlowView; }
    QWidget* currentView() const;
    QLabel* formatTypeText() const { return m_formatTypeText; }
    QLabel* mediumWarningLabel() const { return m_mediumWarning; }
    QLabel* titleText() const { return m_title; }
    QLabel* shredNodeLabel() const { return m_shredNodeLabel; }
    QLabel* pathLabel() const { return m_pathLabel; }
    QLabel* passLabel() const { return m_passLabel; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* cancelNodeLabel() const { return m_cancelNodeLabel; }
    QLabel* failedNodeLable() const { return m_failedNodeLable; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* levelButton() const { return m_levelButton; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* okButton() const { return m_ok; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void beginToDelete();
    void stopAction();
    void closeMenu();
    void showView(QWidget* view, bool withProductTitle);
    QWidget* makeResultView(const QString& image, QLabel* text, QLabel* freed, QLabel* details = nullptr);

    ShredProgressWindowDelegate* m_delegate = nullptr;
    QLabel* m_title;
    QStackedWidget* m_stack;
    QWidget* m_makeSureView;
    QWidget* m_progressBlowView;
    QWidget* m_successBlowView;
    QWidget* m_failBlowView;
    QLabel* m_formatTypeText;
    QLabel* m_mediumWarning;
    QPushButton* m_levelButton;
    QPushButton* m_cancel;
    QPushButton* m_continue;
    QLabel* m_shredNodeLabel;
    QLabel* m_pathLabel;
    QLabel* m_passLabel;
    QLabel* m_summary;
    QLabel* m_successFreed;
    QLabel* m_failFreed;
    QLabel* m_cancelNodeLabel;
    QProgressBar* m_progress;
    QPushButton* m_stop;
    QLabel* m_successText;
    QLabel* m_failedNodeLable;
    QLabel* m_failedItems;
    QPushButton* m_ok = nullptr;
    QPointer<FormatLTypeViewController> m_menu;
    QTimer m_menuCloseTimer;
    QPoint m_dragOffset;
};
