#pragma once
// The uninstall progress window: a bar, the path being processed, then the end view with the
// freed size and "好的". "好的" and closing both emit ended() and close the window. UI thread.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class UninstallProgressWindowController : public QDialog {
    Q_OBJECT
public:
    explicit UninstallProgressWindowController(QWidget* parent = nullptr);

    void changeProgressValue(int percent, const QString& path);
    void changeLabel(const QString& sizeText);
    // The end text when the files went to the trash (no space is freed until it is emptied);
    // someLeft: some could not be moved and stay where they were.
    void changeTrashLabel(const QString& sizeText, bool someLeft);

    int progressValue() const;
    QString pathText() const { return m_path; }
    QString messageText() const;
    bool isEndViewShown() const;
    QPushButton* okButton() const { return m_ok; }

signals:
    void ended();

protected:
    void reject() override;
    void done(int result) override;

private:
    QWidget* m_progressArea;
    QWidget* m_endView;
    QProgressBar* m_bar;
    QLabel* m_pathLabel;
    QLabel* m_message;
    QPushButton* m_ok;
    QString m_path;
    bool m_ended = false;
};
