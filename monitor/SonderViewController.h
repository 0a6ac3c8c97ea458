#pragma once
// The volume pop-up of the status panel: a slider of 0..100 percent of the master volume and a
// mute button. UI thread.

#include <QWidget>

class BarSlider;
class ImageButton;

class SonderViewController : public QWidget {
    Q_OBJECT
public:
    explicit SonderViewController(QWidget* parent = nullptr);

    // Shows the current master volume: percent, 0 below 1, and the matching mute icon.
    void showVolume();

    BarSlider* slider() const { return m_slider; }
    ImageButton* muteButton() const { return m_muteBut; }

    // The slider moved to s (0..100): s/100 set as the master volume, 0.001 for 0.
    void sliderMoved(double s);
    void muteClicked();

private:
    BarSlider* m_slider;
    ImageButton* m_muteBut;
};
