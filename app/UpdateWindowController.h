#pragma once
// The update-check window. The check runs once per program run, on a thread of its own, when the
// window is first opened: the network test, then the published version document; the result
// lands on the UI thread and later openings show it again. Four views, one shown at a time:
// checking, no network (also used, with its own text, when the document could not be read),
// up to date, new version with its numbered notes. UI thread, apart from the check itself.

#include "app/VersionCheck.h"

#include <QDialog>
#include <QUrl>

#include <atomic>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QThread;

class UpdateWindowController : public QDialog {
    Q_OBJECT
public:
    // probe is the address the network test asks; the shell passes the product's home page.
    explicit UpdateWindowController(QWidget* parent = nullptr, QUrl probe = QUrl());
    ~UpdateWindowController() override;

    // Starts the check on its own thread (once).
    void windowDidLoad();
    // Shows the result of a check on the UI thread.
    void whatIsNewVersionDiff(const VersionCheck::Result& result);
    void updateClickHereAction();
    void closeWindowAction();

    // Centres over the parent and runs modally; the first showing fades in.
    int exec() override;

    enum class View { Checking, NoNetwork, NoUpdate, HaveUpdate };
    View shownView() const;
    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* titleLable() const { return m_titleLable; }
    QLabel* noNetworkText() const { return m_noNetworkText; }
    QList<QLabel*> noteFields() const { return m_noteFields; }
    QWidget* showVersionScrollView() const { return m_showVersionScrollView; }
    // How many checks have been started (one per program run).
    int checksStarted() const { return m_checksStarted; }

signals:
    void checkFinished();

private:
    QWidget* makeView(const QString& text, const QString& closeImage, QPushButton** close);

    QUrl m_probe;
    QStackedWidget* m_views = nullptr;
    QWidget* m_checkProgressView = nullptr;
    QWidget* m_noNetworkView = nullptr;
    QWidget* m_noUpdateView = nullptr;
    QWidget* m_haveUpdateView = nullptr;
    QPushButton* m_proClose = nullptr;
    QPushButton* m_noNetClose = nullptr;
    QPushButton* m_noUpdateClose = nullptr;
    QPushButton* m_haveClose = nullptr;
    QLabel* m_noNetworkText = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_titleLable = nullptr;
    QScrollArea* m_changeValueScrollView = nullptr;
    QWidget* m_showVersionScrollView = nullptr;
    QList<QLabel*> m_noteFields;
    QThread* m_checkThread = nullptr;
    int m_checksStarted = 0;
    bool m_shownOnce = false;
};
