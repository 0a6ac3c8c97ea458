#pragma once
// The quick panel of the status item, a frameless window on top: the volume at "/" with its free
// space, live CPU, memory and battery readings every 2 seconds, the volume and brightness pop-ups,
// two tool shortcuts, the settings application, the main window and quit. A new panel is built
// for every opening. UI thread.

#include <QPointer>
#include <QTimer>
#include <QWidget>

class ImageButton;
class LightViewController;
class HistoryGraph;
class QLabel;
class QPushButton;
class RoundedBox;
class SonderViewController;
class StatusBarView;

class StatusView : public QWidget {
    Q_OBJECT
public:
    explicit StatusView(StatusBarView* delegate);
    ~StatusView() override;

    // The panel's start: titles, one sample, the 2-second timer, the volume icon, "IsOpen".
    void awake();
    void setSystem(const QString& name, const QString& freeSize);
    void stopTimer() { m_timer.stop(); }
    bool isTimerActive() const { return m_timer.isActive(); }

    // getInfo of the sampler, then its readings into the labels (each only when present).
    void sample();
    void showReadings();
    void refreshVolumeIcon();
    void openVolumePopUp();
    void openBrightnessPopUp();
    // The pointer left a pop-up's box: both pop-ups go.
    void closePopUps();

    QLabel* systemNameLabel() const { return m_SystemNameLabel; }
    QLabel* tempVLabel() const { return m_tempVLabel; }
    QLabel* cpuVLabel() const { return m_CPUVLabel; }
    QLabel* memoryVLabel() const { return m_memoryVLabel; }
    QLabel* batteryBLabel() const { return m_batteryBLabel; }
    QLabel* batttyVLabel() const { return m_batttyVLabel; }
    QPushButton* quitButton() const { return m_qiutBut; }
    QPushButton* openMainButton() const { return m_openMainButton; }
    ImageButton* openMainBut() const { return m_openMainBut; }
    ImageButton* settingButton() const { return m_settingBut; }
    ImageButton* volumeButton() const { return m_sonderBut; }
    ImageButton* brightnessButton() const { return m_lightBut; }
    QPushButton* freeUpButton() const { return m_freeUpBut; }
    QPushButton* speedUpButton() const { return m_speedUpBut; }
    SonderViewController* volumePopUp() const;
    LightViewController* brightnessPopUp() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void settingsClicked();
    static void quitClicked();

    StatusBarView* m_delegate;
    QTimer m_timer;
    QLabel* m_SystemNameLabel = nullptr;
    HistoryGraph* m_cpuGraph = nullptr;
    HistoryGraph* m_memoryGraph = nullptr;
    QLabel* m_tempVLabel = nullptr;
    QLabel* m_CPUVLabel = nullptr;
    QLabel* m_memoryVLabel = nullptr;
    QLabel* m_batteryBLabel = nullptr;
    QLabel* m_batttyVLabel = nullptr;
    ImageButton* m_openMainBut = nullptr;
    QPushButton* m_openMainButton = nullptr;
    ImageButton* m_settingBut = nullptr;
    QPushButton* m_qiutBut = nullptr;
    ImageButton* m_sonderBut = nullptr;
    ImageButton* m_lightBut = nullptr;
    QPushButton* m_freeUpBut = nullptr;
    QPushButton* m_speedUpBut = nullptr;
    QPointer<RoundedBox> m_sonderBox;
    QPointer<RoundedBox> m_lightBox;
    QPointer<SonderViewController> m_sonder;
    QPointer<LightViewController> m_light;
    QMetaObject::Connection m_sampled;
};
