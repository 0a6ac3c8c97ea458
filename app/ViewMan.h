#pragma once
// The view registry: the tool controllers in registration order, which tool view is shown, and
// whether the user may switch tools now. One shared instance, UI thread only.

#include <QList>

class ModuleController;

class ViewMan {
public:
    static ViewMan* returnViewMan();
    // Drops the shared instance; the next returnViewMan() makes a fresh one (tests, shutdown).
    static void resetShared();

    void addView(ModuleController* controller);
    // Shows the view of the controller with this id and hides every other one.
    void showView(int viewId);
    // False as soon as one registered controller is busy. The id is not consulted.
    bool checkCanClick(int viewId);

    const QList<ModuleController*>& controllers() const { return m_controllers; }

private:
    ViewMan() { viewInit(); }
    void viewInit();
    QList<ModuleController*> m_controllers;
};
