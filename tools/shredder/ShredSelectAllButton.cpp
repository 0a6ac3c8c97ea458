/*
 * Adds a "no" image to the shared tri-state box through m_no, which selects both image and paint
 * path; showNoImage() also disables the box, and setState() undoes both before passing the state
 * on.
 */
#include "tools/shredder/ShredSelectAllButton.h"

#include "widgets/ImageLib.h"

#include <QPainter>

void ShredSelectAllButton::showNoImage()
{
    m_no = true;
    setEnabled(false);
    update();
}

void ShredSelectAllButton::setState(TriStateSelection::State state)
{
    m_no = false;
    setEnabled(true);
    SelectAllButton::setState(state);
}

QString ShredSelectAllButton::imageName() const
{
    return m_no ? QStringLiteral("checkbox_no") : SelectAllButton::imageName();
}

void ShredSelectAllButton::paintEvent(QPaintEvent* event)
{
    if (!m_no) {
        SelectAllButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(rect(), ImageLib::pixmap(imageName(), size(), devicePixelRatioF()));
}
