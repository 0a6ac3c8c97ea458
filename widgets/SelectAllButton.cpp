/*
 * Paints a tri-state box from a stored state; a click leaves that state alone, so the owner must
 * answer clicked() with setState.
 */
#include "widgets/SelectAllButton.h"

#include "widgets/ImageLib.h"

#include <QPainter>

SelectAllButton::SelectAllButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SelectAllButton::setState(TriStateSelection::State state)
{
    m_state = state;
    update();
}

void SelectAllButton::setUnusable(bool unusable)
{
    m_unusable = unusable;
    setEnabled(!unusable);
    update();
}

QString SelectAllButton::imageName() const
{
    // Unusable outranks the state, which is kept, so setUnusable(false) brings the earlier image
    // back.
    return m_unusable ? TriStateSelection::disabledImageName() : TriStateSelection::imageName(m_state);
}

void SelectAllButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), ImageLib::pixmap(imageName(), size(), devicePixelRatioF()));
}
