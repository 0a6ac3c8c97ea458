#pragma once
// One first-aid run: "diskutil verifyvolume|repairvolume <volume>" started one second after
// start(), on a thread of its own with its own event loop; its standard output is handed over
// chunk by chunk as it comes, with the process-wide chunk count. Owned by the UI thread; its
// signals arrive there. Destroying it waits for a running command (a repair is never cut short).

#include <QObject>
#include <QString>
#include <QThread>

class FirstAidRun : public QObject {
    Q_OBJECT
public:
    enum class Kind { Verify, Repair };

    FirstAidRun(Kind kind, QString volume, QObject* parent = nullptr);
    ~FirstAidRun() override;

    // Resets the chunk counter and starts the command after one second.
    void start();
    bool isRunning() const { return m_running; }

    // Output chunks received from the running command.
    static int chunkCounter();

signals:
    void readData(const QString& text, int counter);
    // The command ended (or could not start); message is what it said on failure.
    void terminated(bool succeeded, const QString& message);

private:
    void run();

    Kind m_kind;
    QString m_volume;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    bool m_running = false;
};
