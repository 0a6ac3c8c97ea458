#pragma once
// Tool 9, the quick actions: nine switches that change system settings with one click. Each
// switch shows the state read from the system when the panel loads; a click shows the new state
// at once, runs the switch's command and then shows what the system reports back, so a command
// that failed never leaves a switch showing a state the system does not have. Commands and
// readers run one at a time, in click order, on a worker thread of the controller; their results
// are applied on the UI thread. A switch the system cannot serve is disabled with the reason as
// its tool tip. Never busy.

#include "widgets/ModuleController.h"
#include "tools/toggles/SystemToggles.h"

#include <QObject>
#include <QThreadPool>

#include <array>
#include <functional>

class ImageView;
class QLabel;
class QWidget;
class SwitchButton;

class HightActionViewController : public QObject, public ModuleController {
    Q_OBJECT
public:
    explicit HightActionViewController(QWidget* parent);
    ~HightActionViewController() override;

    QWidget* getView() override { return m_view; }
    int getViewID() const override { return 9; }
    bool isCanClick() override { return true; }

    // Switch n (1..9) and the picture beside it.
    SwitchButton* button(int n) const { return m_buttons[n - 1]; }
    ImageView* icon(int n) const { return m_icons[n - 1]; }
    SystemToggles& toggles() { return m_toggles; }

    // Waits until every queued reader and command has ended and its result is shown (tests).
    void waitForSwitches();

public slots:
    // The desktop switched light/dark: the dark-mode switch follows the effective appearance.
    void changeDarkModeBut();
    void getBuleIsOpen();

    void but_1Actton();
    void but_2Actton();
    void but_3Actton();
    void but_4Actton();
    void but_5Actton();
    void but_6Actton();
    void but_7Action();
    void but_8Action();
    void but_9Action();

private:
    void awakeFromNib();
    // On the worker: which switches the system can serve, then their states, handed to the screen.
    void readSwitches();
    // Shows a switch's state: its picture and the icon beside it.
    void show(SystemToggles::Toggle toggle, bool on);
    void showUnavailable(SystemToggles::Toggle toggle, const QString& reason);
    // The picture flips now; command runs on the worker, then read() is shown.
    void click(SystemToggles::Toggle toggle, std::function<void(bool wasOn)> command);
    // Runs work on the worker thread, then shows what read() answers there.
    void queue(SystemToggles::Toggle toggle, std::function<void()> work, std::function<bool()> read);

    QWidget* m_view;
    std::array<SwitchButton*, SystemToggles::kCount> m_buttons{};
    std::array<ImageView*, SystemToggles::kCount> m_icons{};
    std::array<QLabel*, SystemToggles::kCount> m_labels{};
    std::array<bool, SystemToggles::kCount> m_available{};
    SystemToggles m_toggles;
    QThreadPool m_worker;
};
