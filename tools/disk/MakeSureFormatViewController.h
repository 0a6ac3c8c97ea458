#pragma once
// The format confirmation: the volume's name (editable once the dialog is on screen) and its
// file-system type, which the type list may change (not for APFS volumes). "格式化" swaps to a
// busy view and passes the name and the type text on; "取消" closes.

#include "tools/disk/DiskDialog.h"
#include "tools/disk/FormatTypePopover.h"

#include <QPointer>

class LoadingView;
class QLineEdit;
class QStackedWidget;

class MakeSureFormatViewController : public DiskDialog {
    Q_OBJECT
public:
    MakeSureFormatViewController(const QString& volumeName, const QString& diskType, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* typeBox() const { return m_type; }
    QString typeText() const { return m_typeText; }
    QPushButton* formatButton() const { return m_format; }
    QPushButton* cancelButton() const { return m_cancel; }
    QStackedWidget* pages() const { return m_pages; }
    FormatTypePopover* popover() const { return m_popover; }
    bool isTypeLocked() const { return m_typeLocked; }

    // Opens the type list beside the dialog (one at a time).
    void showTypeList();
    void setTypeText(const QString& text);

signals:
    void makeSureToFormatSelectVolumeWithName(const QString& name, const QString& type);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStackedWidget* m_pages;
    QLineEdit* m_name;
    QPushButton* m_type;
    QString m_typeText;
    QPushButton* m_format;
    QPushButton* m_cancel;
    LoadingView* m_busy;
    QPointer<FormatTypePopover> m_popover;
    bool m_typeLocked;
};
