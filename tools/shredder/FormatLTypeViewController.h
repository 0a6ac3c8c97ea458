#pragma once
// The erase-level menu: eight rows, one per level tag, shown as a borderless pop-over. A click
// stores the level in the user defaults and tells the delegate; the pointer entering and leaving
// is reported so the owner can keep the menu open or close it. Owned by the shred window; UI thread.

#include <QWidget>

class FormatLTypeViewDelegate {
public:
    virtual ~FormatLTypeViewDelegate() = default;
    virtual void selectFormatbyType(int tag) { Q_UNUSED(tag) }
    // false when the pointer enters the menu, true when it leaves.
    virtual void mouseEixtView(bool exited) { Q_UNUSED(exited) }
};

class QPushButton;

class FormatLTypeViewController : public QWidget {
    Q_OBJECT
public:
    explicit FormatLTypeViewController(QWidget* parent = nullptr);
    void setDelegate(FormatLTypeViewDelegate* delegate) { m_delegate = delegate; }

    // A click on the row with this identifier.
    void selectSortType(int tag);
    QPushButton* rowButton(int tag) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    FormatLTypeViewDelegate* m_delegate = nullptr;
    QList<QPushButton*> m_rows;
};
