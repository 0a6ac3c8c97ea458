/*
 * Holds an artwork name and renders it at the widget's current size and pixel ratio on each paint,
 * so resizing keeps it sharp.
 */
#include "widgets/ImageView.h"

#include "widgets/ImageLib.h"

#include <QPainter>

ImageView::ImageView(QString imageName, QWidget* parent) : QWidget(parent), m_imageName(std::move(imageName)) {}

void ImageView::setImageName(const QString& imageName)
{
    m_imageName = imageName;
    update();
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(rect(), ImageLib::pixmap(m_imageName, size(), devicePixelRatioF()));
}
