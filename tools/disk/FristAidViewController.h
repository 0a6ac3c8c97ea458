#pragma once
// Asks before first aid: "取消", "验证" (verify only) or "运行" (verify and repair). Each action
// closes the dialog first.

#include "tools/disk/DiskDialog.h"

class FristAidViewController : public DiskDialog {
    Q_OBJECT
public:
    FristAidViewController(const QString& volumeName, QWidget* parent);
    QPushButton* verifyButton() const { return m_verify; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void checkDiskAction();
    void repairDiskAction();

private:
    QPushButton* m_cancel;
    QPushButton* m_verify;
    QPushButton* m_run;
};
