#pragma once
// Tells when the main window's first frame has been painted and flushed to the screen: calls
// what it is given then, once. The shell starts its deferred work there; start-up time is
// measured with it (bench/app).

#include <QObject>

#include <functional>

class QWidget;

class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QWidget* window, std::function<void()> onFirstFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onFirstFrame;
    bool m_seen = false;
};
