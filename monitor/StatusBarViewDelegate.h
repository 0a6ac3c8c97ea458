#pragma once
// What the status item asks of the shell. UI thread.

class StatusBarView;

class StatusBarViewDelegate {
public:
    virtual ~StatusBarViewDelegate() = default;
    // Sets the bar view's systemName and systemFreeSize for the volume mounted at "/".
    virtual void getSystemInfo(StatusBarView* view) = 0;
    virtual void showMainWindow() = 0;
    // The main window on the process manager (tool 1) and on the junk cleaner (tool 0).
    virtual void freeUpButtonAction() = 0;
    virtual void speedUpButtonAction() = 0;
};
