#include "widgets/AfterFirstFrame.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace AfterFirstFrame {
namespace {

// UI thread only, like the screens that use it.
struct Waiting {
    QPointer<QObject> context;
    std::function<void()> work;
};
bool g_held = false;
std::vector<Waiting> g_waiting;

} // namespace

void hold()
{
    g_held = true;
}

void release()
{
    g_held = false;
    // Work may give further work: it then runs at once.
    std::vector<Waiting> waiting = std::exchange(g_waiting, {});
    for (Waiting& w : waiting)
        if (w.context)
            w.work();
}

void run(QObject* context, std::function<void()> work)
{
    if (!g_held) {
        work();
        return;
    }
    g_waiting.push_back({context, std::move(work)});
}

} // namespace AfterFirstFrame
