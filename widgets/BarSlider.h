#pragma once
// A vertical slider drawn as a thin rounded bar: 4 wide, corner radius 2, filled from the bottom
// by value × fillScale points. Dragging or clicking sets the value and emits moved(); setValue()
// from code emits nothing. UI thread.

#include <QWidget>

class BarSlider : public QWidget {
    Q_OBJECT
public:
    BarSlider(double minimum, double maximum, double fillScale, QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // The filled part's height in points for the current value.
    double filledHeight() const { return m_value * m_fillScale; }

signals:
    void moved(double value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setFromPosition(int y);
    // The bar's height: what a full value fills.
    double trackHeight() const { return m_maximum * m_fillScale; }

    double m_minimum, m_maximum, m_fillScale;
    double m_value;
};
