#pragma once
// First aid's live output: each text handed in is one row (its trailing newline dropped) of a
// list that follows its end, and a progress bar: a value v shows min(5v, 99), the end (101) shows
// 100 and enables "完成", which closes the dialog and asks for a refresh.

#include "tools/disk/DiskDialog.h"

class QListWidget;
class QProgressBar;

class ShowAidViewControllrt : public DiskDialog {
    Q_OBJECT
public:
    static constexpr int kEnd = 101;

    ShowAidViewControllrt(const QString& volumeName, QWidget* parent);

    void addText(QString text);
    void setProgress(int value);
    // A row's height: the text wrapped at 450 in the 12-point system font, at least 20, and 36
    // when it falls between 30 and 36.
    static int rowHeight(const QString& text);

    QListWidget* outputList() const { return m_list; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* doneButton() const { return m_done; }

signals:
    void closeShowAidWindow();

private:
    QListWidget* m_list;
    QProgressBar* m_progress;
    QPushButton* m_done;
};
