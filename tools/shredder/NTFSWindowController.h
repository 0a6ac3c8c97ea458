#pragma once
// The notice that items on NTFS volumes cannot be shredded: a title-bar image, the reason, a
// link to the support page and "好的". Modal; UI thread.

#include <QDialog>

class QLabel;
class QPushButton;

class NTFSWindowController : public QDialog {
    Q_OBJECT
public:
    explicit NTFSWindowController(QWidget* parent = nullptr);
    QPushButton* okButton() const { return m_ok; }
    QLabel* supportLink() const { return m_link; }
    // Opens the support page in the browser.
    void openSupportPage();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPushButton* m_ok;
    QLabel* m_link;
};
