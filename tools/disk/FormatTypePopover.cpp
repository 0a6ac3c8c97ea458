/*
 * Lists format types in a frameless tool window and emits the clicked entry's text before closing
 * itself. Closing also deletes the object, so whoever keeps a pointer to it needs a guarded one.
 */
#include "tools/disk/FormatTypePopover.h"

#include "tools/disk/DiskTimer.h"
#include "widgets/AppAppearance.h"

#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

FormatTypePopover::FormatTypePopover(const QList<platform::FormatType>& types, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("FormatTypePopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    AppAppearance::setSheet(
        this,
        QStringLiteral("FormatTypePopover{background:{surface};border:1px solid {line};border-radius:4px}"
                       "QListWidget{border:none;font-size:13px;color:{text}}"
                       "QListWidget::item{height:26px;padding-left:8px}"
                       "QListWidget::item:hover{background:{accent-soft}}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list->setObjectName(QStringLiteral("typeList"));
    for (const platform::FormatType& t : types)
        m_list->addItem(t.shownText);
    // Grows with the entry count: three types give a height of 28 * 3 + 4 = 88.
    m_list->setFixedSize(150, 28 * int(types.size()) + 4);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        emit typeChosen(item->text());
        close();
    });
}

void FormatTypePopover::showAt(const QPoint& globalPosition)
{
    move(globalPosition);
    show();
    // A click or the pointer leaving may have closed and deleted the pop-over within the two
    // seconds; the QPointer is then null and the timer does nothing.
    DiskTimer::after(2000, [self = QPointer<FormatTypePopover>(this)] {
        if (self)
            self->close();
    });
}

void FormatTypePopover::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    close();
}
