/*
 * Keeps one registry, created on first use, of controllers it does not own, and walks it to switch
 * views or to ask whether switching is allowed.
 */
#include "app/ViewMan.h"

#include "platform/FreedMemory.h"
#include "widgets/ModuleController.h"

#include <QWidget>

#include <memory>

namespace {
std::unique_ptr<ViewMan>& shared()
{
    static std::unique_ptr<ViewMan> instance;
    return instance;
}
} // namespace

ViewMan* ViewMan::returnViewMan()
{
    auto& instance = shared();
    if (!instance)
        instance.reset(new ViewMan);
    return instance.get();
}

void ViewMan::resetShared() { shared().reset(); }

// Only reserves room; the list can grow past ten.
void ViewMan::viewInit() { m_controllers.reserve(10); }

void ViewMan::addView(ModuleController* controller)
{
    if (controller)
        m_controllers.append(controller);
}

void ViewMan::showView(int viewId)
{
    for (ModuleController* c : std::as_const(m_controllers)) {
        // Controllers without a view are skipped, and an id that matches none hides every view.
        if (QWidget* view = c->getView())
            view->setVisible(c->getViewID() == viewId);
    }
    // A screen shown for the first time lays out and polishes much that it then drops.
    platform::returnFreedMemorySoon();
}

bool ViewMan::checkCanClick(int)
{
    for (ModuleController* c : std::as_const(m_controllers)) {
        if (!c->isCanClick())
            return false;
    }
    // Also the answer while nothing is registered.
    return true;
}
