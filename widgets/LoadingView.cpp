/*
 * A timer turns an arc over a ring while the widget is shown; hiding stops it but keeps the angle,
 * so the arc resumes where it was.
 */
#include "widgets/LoadingView.h"

#include "widgets/AppAppearance.h"

#include <QPainter>

LoadingView::LoadingView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void LoadingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(AppAppearance::color(AppAppearance::Tone::Track), 2.5));
    p.drawEllipse(r);
    p.setPen(QPen(AppAppearance::color(AppAppearance::Tone::Accent), 2.5, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts sixteenths of a degree, anticlockwise; the minus sign makes the arc turn
    // clockwise, so an angle of 30 starts at -480.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

void LoadingView::showEvent(QShowEvent*)
{
    m_timer.start();
}

void LoadingView::hideEvent(QHideEvent*)
{
    m_timer.stop();
}
