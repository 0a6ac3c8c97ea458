/*
 * Runs a message bus and a program of fake services as two child processes, joined by the address
 * the daemon prints. The constructor has to obtain that address first: startServices() passes it
 * on in the environment, and connection() and calls() connect to it. The destructor drops the
 * test's connection, then ends the services before the daemon they depend on.
 */
#include "tests/support/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusReply>

#include <atomic>
#include <csignal>
#include <sys/prctl.h>

namespace {

// A child that outlives a crashed test is ended by the kernel.
void dieWithParent(QProcess& process)
{
    // The modifier runs in the child between fork and exec, so it must be set before start().
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace

PrivateBus::PrivateBus(const QString& dir)
{
    static std::atomic<int> serial{0};
    // Qt keeps connections by name, so connection() gets the same one back on each call. The
    // serial gives each bus object its own name; a shared name could return a connection to
    // another bus.
    m_connectionName = QStringLiteral("private-bus-test-%1").arg(serial++);
    dieWithParent(m_daemon);
    dieWithParent(m_services);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--address=unix:path=") + dir + QStringLiteral("/bus"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // Output may arrive in pieces, so this waits for a whole line. It gives up when 10 seconds
    // pass without new data or the daemon ends.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    stop(m_services);
    stop(m_daemon);
}

void PrivateBus::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // The wait has no time limit, so the child is gone when this returns.
    process.kill();
    process.waitForFinished(-1);
}

bool PrivateBus::startServices(const QString& program, const QStringList& flags)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_services.setProcessEnvironment(env);
    m_services.start(program, flags);
    if (!m_services.waitForStarted(10000))
        return false;
    while (!m_services.canReadLine() && m_services.waitForReadyRead(10000)) {
    }
    // The program prints this line after claiming its names, so a caller that gets true can call
    // the services at once. An early exit or a different line gives false.
    return m_services.readLine().trimmed() == "ready";
}

QDBusConnection PrivateBus::connection() const
{
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

QStringList PrivateBus::calls()
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.brindle.FakeLog"), QStringLiteral("/log"),
                                       QStringLiteral("org.brindle.FakeLog"), QStringLiteral("Calls"));
    const QDBusReply<QStringList> reply = connection().call(call, QDBus::Block, 10000);
    // A failed call becomes a one-entry list, so a test comparing the expected calls shows the
    // reason for the failure.
    return reply.isValid() ? reply.value()
                           : QStringList{QStringLiteral("no answer: ") + reply.error().message()};
}
