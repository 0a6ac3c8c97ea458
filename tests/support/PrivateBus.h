#pragma once
// A D-Bus daemon of the test's own, with the fake desktop services on it. Both are child
// processes, ended and waited for when this object goes.

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateBus {
public:
    // Starts the daemon with its socket in dir; address() is empty when it could not start.
    explicit PrivateBus(const QString& dir);
    ~PrivateBus();

    QString address() const { return m_address; }
    // A program of fake services on this bus with these flags ("--screensaver", "--bluez"); false
    // when they did not come up.
    bool startServices(const QString& program, const QStringList& flags);
    // Every call the fake services received, in order.
    QStringList calls();
    // A connection of the test's own to the bus.
    QDBusConnection connection() const;

private:
    static void stop(QProcess& process);

    QProcess m_daemon;
    QProcess m_services;
    QString m_address;
    QString m_connectionName;
};
