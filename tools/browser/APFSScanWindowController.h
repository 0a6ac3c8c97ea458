#pragma once
// The notice shown when the Safari folder cannot be written: what to grant, an "OK" button that
// closes it and a link button that opens the help page. UI thread.

#include <QDialog>

class QPushButton;

class APFSScanWindowController : public QDialog {
    Q_OBJECT
public:
    explicit APFSScanWindowController(QWidget* parent = nullptr);

    QPushButton* okButton() const { return m_ok; }
    QPushButton* linkButton() const { return m_link; }

private:
    QPushButton* m_ok = nullptr;
    QPushButton* m_link = nullptr;
};
