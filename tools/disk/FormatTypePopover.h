#pragma once
// The format types in a small pop-over beside the format dialog. It closes when an entry is
// chosen, when the pointer leaves it, and two seconds after it opened in any case.

#include "platform/DiskManagement.h"

#include <QFrame>

class QListWidget;

class FormatTypePopover : public QFrame {
    Q_OBJECT
public:
    FormatTypePopover(const QList<platform::FormatType>& types, QWidget* parent);

    // Shows it with its top-left corner at a global position and arms the two-second close.
    void showAt(const QPoint& globalPosition);
    QListWidget* list() const { return m_list; }

signals:
    void typeChosen(const QString& shownText);

protected:
    void leaveEvent(QEvent* event) override;

private:
    QListWidget* m_list;
};
