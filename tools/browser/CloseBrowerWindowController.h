#pragma once
// The dialog asking to close running browsers: a note naming them and the buttons "取消" and
// "关闭". "关闭" tells the delegate (closeBrowerButtonAction) and accepts; "取消" and the
// window's close button reject. Created once by the screen and kept. UI thread.

#include <QDialog>

class QLabel;
class QPushButton;

class CloseBrowerWindowControllerDelegate {
public:
    virtual ~CloseBrowerWindowControllerDelegate() = default;
    virtual void closeBrowerButtonAction() = 0;
};

class CloseBrowerWindowController : public QDialog {
    Q_OBJECT
public:
    explicit CloseBrowerWindowController(QWidget* parent = nullptr);

    void setDelegate(CloseBrowerWindowControllerDelegate* delegate) { m_delegate = delegate; }
    // "请关闭%@浏览器，重新开始！" with the names.
    void setBrowserNames(const QString& names);

    QLabel* noteLabel() const { return m_note; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* closeButton() const { return m_close; }

private:
    CloseBrowerWindowControllerDelegate* m_delegate = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
};
