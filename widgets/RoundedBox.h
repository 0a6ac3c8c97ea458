#pragma once
// A plain box with rounded corners that says when the pointer leaves it (the pop-ups of the
// status panel sit in one). UI thread.

#include "widgets/AppAppearance.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(qreal radius, AppAppearance::Tone fill, QWidget* parent = nullptr)
        : QWidget(parent), m_radius(radius), m_fill(fill)
    {
    }

signals:
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppAppearance::color(AppAppearance::Tone::Line), 1));
        p.setBrush(AppAppearance::color(m_fill));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }
    void leaveEvent(QEvent* event) override
    {
        emit pointerLeft();
        QWidget::leaveEvent(event);
    }

private:
    qreal m_radius;
    AppAppearance::Tone m_fill;
};
