#pragma once
// Tells when the main window's first frame has been painted: writes "first frame: N ms" (N from
// the clock it is given, started when the program began) to standard error and, when asked,
// ends the program then. Start-up time is measured with it (bench/app).

#include <QElapsedTimer>
#include <QObject>

class QWidget;

class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QWidget* window, const QElapsedTimer& sinceStart, bool quitAfter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_sinceStart;
    bool m_quitAfter;
    bool m_seen = false;
};
