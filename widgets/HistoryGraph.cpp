/*
 * Paints a framed panel and, over it, the history as a shaded area under a line. Each paint reads
 * the values afresh through a pointer the widget does not own, so the history must outlive it.
 */
#include "widgets/HistoryGraph.h"

#include "base/SampleHistory.h"
#include "widgets/AppAppearance.h"

#include <QPainter>
#include <QPainterPath>

HistoryGraph::HistoryGraph(const SampleHistory* history, AppAppearance::Tone tone, QWidget* parent)
    : QWidget(parent), m_history(history), m_tone(tone)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HistoryGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppAppearance::color(AppAppearance::Tone::Line), 1));
    painter.setBrush(AppAppearance::color(AppAppearance::Tone::Panel));
    painter.drawRoundedRect(area, 3, 3);

    const QList<float> values = m_history->values();
    if (values.size() < 2)
        return;
    // The full capacity spans the width, so the line moves left as readings come in.
    const double step = area.width() / double(m_history->capacity() - 1);
    // The newest value stays on the right edge: with capacity 61, width 120 and 11 readings, step
    // is 2 and the line starts 20 pixels left of it.
    const double x0 = area.right() - step * double(values.size() - 1);
    auto y = [&](float percent) {
        return area.bottom() - area.height() * double(percent) / 100.0;
    };
    QPainterPath line;
    line.moveTo(x0, y(values[0]));
    for (qsizetype i = 1; i < values.size(); ++i)
        line.lineTo(x0 + step * double(i), y(values[i]));
    QPainterPath fill = line;
    // The outline is closed along the bottom just for the fill; the stroke later uses the open
    // line, so no border runs down the sides.
    fill.lineTo(area.right(), area.bottom());
    fill.lineTo(x0, area.bottom());
    fill.closeSubpath();
    const QColor colour = AppAppearance::color(m_tone);
    QColor shade = colour;
    shade.setAlpha(60);
    painter.setPen(Qt::NoPen);
    painter.fillPath(fill, shade);
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
}
