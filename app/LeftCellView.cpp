/*
 * Passes a left press with the cell's record to the delegate, and leaves other buttons to QWidget.
 */
#include "app/LeftCellView.h"

#include <QMouseEvent>

LeftCellView::LeftCellView(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void LeftCellView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Presses do nothing until both setItem and setDelegate have been called.
    if (m_delegate && m_record)
        m_delegate->mouseDown(m_record);
}
