#pragma once
// A small live graph of a SampleHistory: the last readings as a filled line, 0 to 100 % bottom to
// top, the newest at the right edge. It draws the history it is given; the owner calls update()
// when a reading lands.

#include "widgets/AppAppearance.h"

#include <QWidget>

class SampleHistory;

class HistoryGraph : public QWidget {
    Q_OBJECT
public:
    HistoryGraph(const SampleHistory* history, AppAppearance::Tone tone, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const SampleHistory* m_history;
    AppAppearance::Tone m_tone;
};
