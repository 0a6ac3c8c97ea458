#pragma once
// The modal removal progress window: a title image, a progress bar, the current path and "停止".
// Reaching 100 closes it. UI thread only; owned by the screen that shows it.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressWindowController : public QDialog {
    Q_OBJECT
public:
    // toTrash: the items go to the trash, and the window says so.
    explicit ProgressWindowController(QWidget* parent = nullptr, bool toTrash = false);

    void changeProgressValue(int percent, const QString& path);
    QPushButton* stopButton() const { return m_stop; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* pathLabel() const { return m_path; }

signals:
    // "停止" was pressed.
    void stopRemove();
    // The window closed (at 100, or by its close button).
    void removeEnd();

private:
    QProgressBar* m_bar;
    QLabel* m_path;
    QPushButton* m_stop;
};
