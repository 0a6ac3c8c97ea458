#pragma once
// The brightness pop-up of the status panel: a slider of 0..1 and an off button, both handed to
// the "brightness" program of the resource folder. The reading is taken once when the pop-up
// opens, off the UI thread. UI thread.

#include <QWidget>

class BarSlider;
class ImageButton;

class LightViewController : public QWidget {
    Q_OBJECT
public:
    explicit LightViewController(QWidget* parent = nullptr);

    // Runs "brightness -l" in the background; its reading, if any, lands in the slider.
    void readBrightness();

    BarSlider* slider() const { return m_slider; }
    ImageButton* offButton() const { return m_offBut; }

    void sliderMoved(double value);
    void offClicked();

signals:
    // The background reading has been applied (or there was none).
    void brightnessRead();

private:
    static QString program();
    static void setBrightness(double value);

    BarSlider* m_slider;
    ImageButton* m_offBut;
};
