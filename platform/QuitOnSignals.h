#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Ends the application as its quit menu does when SIGTERM, SIGINT or SIGHUP arrives. The handler
// only writes the signal's number to a pipe; the event loop reads it and calls
// QCoreApplication::quit(), so windows close and children are ended by their owners' destructors.
// After the first signal the default actions are back: a second one ends a stuck shutdown at once.
// A signal the starter had ignored (nohup's SIGHUP) stays ignored.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    void received();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
