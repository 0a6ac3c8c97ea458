#pragma once
// Shown when a format has ended: that it is done, or that it failed with diskutil's message.
// "好的" closes it; closing it in any way is `finished`.

#include "tools/disk/DiskDialog.h"

class FormatEndViewController : public DiskDialog {
    Q_OBJECT
public:
    FormatEndViewController(bool succeeded, const QString& message, QWidget* parent);
    QPushButton* okButton() const { return m_ok; }
    QLabel* messageLabel() const { return m_message; }

private:
    QPushButton* m_ok;
    QLabel* m_message;
};
