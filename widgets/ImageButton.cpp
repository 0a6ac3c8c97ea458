/*
 * Picks an artwork name from the button's state at each paint and draws it over the whole widget.
 * The enter and leave events keep the hover flag and request the repaint; pressed and enabled come
 * from QAbstractButton.
 */
#include "widgets/ImageButton.h"

#include "widgets/ImageLib.h"

#include <QPainter>

ImageButton::ImageButton(QString imageName, QSize size, QWidget* parent)
    : QAbstractButton(parent), m_imageName(std::move(imageName)), m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(size);
}

QString ImageButton::shownImage() const
{
    QString state;
    // The order decides: a button held down under the mouse is both pressed and hovered, and shows
    // the pressed image.
    if (!isEnabled())
        state = QStringLiteral("_disable");
    else if (isDown())
        state = QStringLiteral("_press");
    else if (m_hover)
        state = QStringLiteral("_hover");
    const QString name = m_imageName + state;
    return state.isEmpty() || ImageLib::exists(name) ? name : m_imageName;
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), ImageLib::pixmap(shownImage(), size(), devicePixelRatioF()));
}

void ImageButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
