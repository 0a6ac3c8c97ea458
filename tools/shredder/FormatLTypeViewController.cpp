/*
 * Shows the erase levels as a small dark menu and passes the choice on. A row's tag travels from
 * its object name through selectSortType to the stored setting and then to the delegate. The menu
 * does not hide itself: the delegate learns of clicks and pointer moves and decides.
 */
#include "tools/shredder/FormatLTypeViewController.h"

#include "tools/shredder/EraseLevel.h"
#include "widgets/AppAppearance.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

FormatLTypeViewController::FormatLTypeViewController(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormatLTypeViewController"));
    // The corners outside the rounded shape drawn in paintEvent stay see-through only with this
    // attribute.
    setAttribute(Qt::WA_TranslucentBackground);
    // Opening the menu leaves the active window active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    for (int tag = 0; tag < EraseLevel::kCount; ++tag) {
        auto* row = new QPushButton(EraseLevel::label(tag), this);
        row->setObjectName(QString::number(tag)); // the row's identifier is its tag
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setFixedHeight(26);
        AppAppearance::setSheet(
            row,
            QStringLiteral("QPushButton { color: {on-accent}; text-align: left; padding-left: 10px;"
                           " border: none; font-size: 13px; }"
                           "QPushButton:hover { background: {accent-fill}; border-radius: 4px; }"));
        connect(row, &QPushButton::clicked, this, [this, row] { selectSortType(row->objectName().toInt()); });
        layout->addWidget(row);
        m_rows << row;
    }
    // The height relies on zero spacing and equal margins: with eight rows it is 6 * 2 + 26 * 8 =
    // 220.
    setFixedSize(270, layout->contentsMargins().top() * 2 + 26 * EraseLevel::kCount);
}

QPushButton* FormatLTypeViewController::rowButton(int tag) const
{
    // Rows were appended in tag order, so the tag is the position; an unknown tag gives null.
    return m_rows.value(tag);
}

void FormatLTypeViewController::selectSortType(int tag)
{
    // Stored first, so a delegate that reads the setting back already finds the new level.
    EraseLevel::store(tag);
    if (m_delegate)
        m_delegate->selectFormatbyType(tag);
}

void FormatLTypeViewController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(255 * 0.7)));
    p.drawRoundedRect(rect(), 6, 6);
}

void FormatLTypeViewController::enterEvent(QEnterEvent*)
{
    if (m_delegate)
        m_delegate->mouseEixtView(false);
}

void FormatLTypeViewController::leaveEvent(QEvent*)
{
    if (m_delegate)
        m_delegate->mouseEixtView(true);
}
