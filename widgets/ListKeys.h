#pragma once
// The keys every list shares, on its focused row:
//   Space   ticks or unticks it, as a click on its check box would (the list's own rules apply);
//   Delete  asks to remove the ticked rows: a click on the list's removal button, which asks
//           the tool's usual confirmation (nothing happens while that button is disabled);
//   Enter   opens it: the path of its OpenPathRole in the desktop's application for it, else
//           an outline's parent row opens or closes.
// Installed by setUpListView; UI thread.

#include <QAbstractButton>
#include <QPointer>

class QAbstractItemView;

class ListKeys : public QObject {
    Q_OBJECT
public:
    // What a row gives for Enter: the local path of the file or folder it shows.
    static constexpr int OpenPathRole = Qt::UserRole + 0x4F50;

    ListKeys(QAbstractItemView* view, int checkColumn, QAbstractButton* removeButton);

    void setRemoveButton(QAbstractButton* button) { m_removeButton = button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    void removeTicked();
    void open();

    QAbstractItemView* m_view;
    int m_checkColumn;
    QPointer<QAbstractButton> m_removeButton;
};
