#pragma once
// The look the disk manager's dialogs share: a white modal window of a fixed size with a title
// line, and buttons drawn from the "btn_pri" (main) or "btn_sec" artwork. UI thread.

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

class DiskDialog : public QDialog {
    Q_OBJECT
public:
    DiskDialog(const QString& objectName, QSize size, QWidget* parent);

protected:
    QLabel* addTitle(const QString& text);
    QLabel* addMessage(const QString& text);
    // artwork: "btn_pri" or "btn_sec".
    QPushButton* makeButton(const QString& title, const QString& artwork, const char* objectName);
    QVBoxLayout* body() const { return m_body; }

private:
    QVBoxLayout* m_body;
};
