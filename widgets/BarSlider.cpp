/*
 * Draws a bar with a knob and turns mouse positions back into values. Presses and left-button
 * drags go through setFromPosition(), which stores the value with setValue() and then emits
 * moved(); painting reads only the stored value.
 */
#include "widgets/BarSlider.h"

#include "widgets/AppAppearance.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

BarSlider::BarSlider(double minimum, double maximum, double fillScale, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_fillScale(fillScale), m_value(minimum)
{
    // The 8 extra points are split evenly around the centred track: a maximum of 2 at scale 50
    // gives a track of 100 in a height of 108, so 4 above and 4 below.
    setFixedSize(20, int(trackHeight()) + 8);
    setCursor(Qt::PointingHandCursor);
}

// Out-of-range input is clamped, which needs minimum <= maximum.
void BarSlider::setValue(double value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    update();
}

void BarSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double track = trackHeight();
    const QRectF bar((width() - 4) / 2.0, (height() - track) / 2.0, 4, track);
    p.setBrush(AppAppearance::color(AppAppearance::Tone::Track));
    p.drawRoundedRect(bar, 2, 2);
    const double filled = std::min(filledHeight(), track);
    p.setBrush(AppAppearance::color(AppAppearance::Tone::Accent));
    p.drawRoundedRect(QRectF(bar.left(), bar.bottom() - filled, 4, filled), 2, 2);
    // The knob at the top of the filled part.
    p.setBrush(Qt::white);
    p.setPen(QPen(AppAppearance::color(AppAppearance::Tone::Line), 1));
    p.drawEllipse(QPointF(width() / 2.0, bar.bottom() - filled), 5, 5);
}

void BarSlider::setFromPosition(int y)
{
    const double track = trackHeight();
    const double bottom = (height() + track) / 2.0;
    // y grows downwards, hence the distance from the bottom. With height 108 and track 100, bottom
    // is 104 and y = 29 gives 0.75. A drag can leave the widget, so the fraction is clamped; a
    // zero track gives the minimum instead of a division by zero.
    const double fraction = track > 0 ? std::clamp((bottom - y) / track, 0.0, 1.0) : 0.0;
    setValue(m_minimum + fraction * (m_maximum - m_minimum));
    emit moved(m_value);
}

void BarSlider::mousePressEvent(QMouseEvent* event)
{
    setFromPosition(event->position().toPoint().y());
}

void BarSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        setFromPosition(event->position().toPoint().y());
}
