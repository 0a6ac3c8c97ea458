#pragma once
// The rename dialog: the current name in a field, "继续" passes the field's text on and closes,
// "取消" and the close button just close.

#include "tools/disk/DiskDialog.h"

class QLineEdit;

class RenameViewController : public DiskDialog {
    Q_OBJECT
public:
    RenameViewController(const QString& volumeName, QWidget* parent);
    QLineEdit* nameField() const { return m_name; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void makeSureToChangeName(const QString& name);

private:
    QLineEdit* m_name;
    QPushButton* m_continue;
    QPushButton* m_cancel;
};
