#pragma once
// The modal removal confirmation: "取消" or closing ends it with no effect, "删除" confirms.
// Shared by the duplicate finder and the large-file finder.

#include <QDialog>

class QLabel;
class QPushButton;

class MarkSureDeleteWC : public QDialog {
    Q_OBJECT
public:
    explicit MarkSureDeleteWC(QWidget* parent = nullptr, const QString& message = QString());

    // Runs the window modally; true when the user pressed "删除".
    bool runModal();

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* deleteButton() const { return m_delete; }
    void setMessage(const QString& message);
    // A line under the question: how many items and how much space the removal concerns.
    void setSummary(const QString& summary);
    QLabel* summaryLabel() const { return m_summary; }
    // The same question for a move to the trash: its own wording, "移到回收站" confirms.
    void setMovesToTrash();

private:
    QLabel* m_message;
    QLabel* m_summary;
    QPushButton* m_cancel;
    QPushButton* m_delete;
};
