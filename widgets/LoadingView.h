#pragma once
// A busy indicator: a turning green arc. It animates only while shown.

#include <QTimer>
#include <QWidget>

class LoadingView : public QWidget {
public:
    explicit LoadingView(QWidget* parent = nullptr);
    bool isAnimating() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
