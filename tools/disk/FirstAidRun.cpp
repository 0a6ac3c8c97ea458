/*
 * Runs diskutil's verify or repair in a QProcess on a private thread and relays its output and
 * outcome as signals. start() queues run() to m_worker after the delay, and run() creates the
 * process there, reports each chunk and finally emits terminated(). m_running is set by start()
 * and cleared by the queued delivery of terminated(), both on the owner's thread, so it needs no
 * lock.
 */
#include "tools/disk/FirstAidRun.h"

#include "base/Log.h"
#include "base/ThreadHandOff.h"
#include "platform/DiskManagement.h"
#include "platform/Platform.h"
#include "tools/disk/DiskTimer.h"

#include <QPointer>
#include <QProcess>

#include <atomic>

namespace {
// One count for all runs, so start() on one instance resets it for the others; atomic because
// run() raises it on another thread than its readers may use.
std::atomic<int> g_chunks{0};
}

FirstAidRun::FirstAidRun(Kind kind, QString volume, QObject* parent)
    : QObject(parent), m_kind(kind), m_volume(std::move(volume)), m_worker(new QObject)
{
    // m_worker has no parent because moveToThread() refuses a child; the thread's end deletes it,
    // or the destructor if the thread never started.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &FirstAidRun::terminated, this, [this] { m_running = false; });
}

FirstAidRun::~FirstAidRun()
{
    if (m_thread.isRunning()) {
        if (m_running) {
            // QProcess must be used on its own thread, so the wait happens there. During the
            // one-second delay there is no process yet and nothing to wait for.
            handoff::runAndWait(m_worker, [this] {
                if (auto* p = m_worker->findChild<QProcess*>())
                    p->waitForFinished(-1);
            });
        }
        m_thread.quit();
        m_thread.wait();
    } else {
        delete m_worker;
    }
}

int FirstAidRun::chunkCounter()
{
    return g_chunks.load();
}

void FirstAidRun::start()
{
    if (m_running)
        return;
    g_chunks = 0;
    m_running = true;
    if (!m_thread.isRunning())
        m_thread.start();
    DiskTimer::after(1000, [self = QPointer<FirstAidRun>(this)] {
        if (self)
            QMetaObject::invokeMethod(
                self->m_worker, [s = self.data()] { s->run(); }, Qt::QueuedConnection);
    });
}

// On the run's own thread.
void FirstAidRun::run()
{
    auto* process = new QProcess(m_worker);
    process->setProgram(platform::diskManagement().diskutilProgram());
    const bool repair = m_kind == Kind::Repair;
    process->setArguments(
        {repair ? QStringLiteral("repairvolume") : QStringLiteral("verifyvolume"), m_volume});
    process->setStandardInputFile(QProcess::nullDevice());
    if (repair)
        blog("---------------------------1");

    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this, process] {
        const int counter = ++g_chunks;
        const QByteArray data = process->readAllStandardOutput();
        if (data.isEmpty())
            return;
        const QString text = QString::fromUtf8(data);
        blog("Read data: %@", text);
        emit readData(text, counter);
    });
    // Drains the remaining output before terminated(), so no text follows the end.
    auto ended = [this, process](bool ran) {
        const QByteArray rest = process->readAllStandardOutput();
        if (!rest.isEmpty())
            emit readData(QString::fromUtf8(rest), ++g_chunks);
        blog("end Read data: %@", QString::fromUtf8(rest));
        const bool ok = ran && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        QString message;
        if (!ok) {
            message = QString::fromUtf8(process->readAllStandardError()).trimmed();
            if (message.isEmpty())
                message = ran ? QStringLiteral("diskutil 退出状态 %1。").arg(process->exitCode())
                              : QStringLiteral("无法运行 diskutil。");
        }
        process->disconnect();
        process->deleteLater();
        emit terminated(ok, message);
    };
    QObject::connect(process, &QProcess::finished, process, [ended] { ended(true); });
    // A failed start never emits finished. Other errors are passed over, since a crash also
    // arrives through finished and would be reported twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [ended](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            ended(false);
    });
    process->start();
}
