#pragma once

#include "platform/Platform.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

namespace platform {

// Running applications from /proc (the user's own processes with an executable), web pages and
// files opened through xdg-open, files revealed through the desktop's FileManager1 service.
//
// Launched applications are the user's processes that run the program of an installed desktop
// entry (by executable, command name, script or window class), one per instance: a process
// whose parent runs the same executable is a helper of that instance, and its memory is counted
// with it. The entries are re-read only when an applications folder changes. Callable from any
// thread.
class LinuxWorkspace : public Workspace {
public:
    explicit LinuxWorkspace(QString procRoot = QStringLiteral("/proc"), QStringList applicationDirs = {});
    QList<RunningApp> runningApplications() const override;
    QList<RunningApp> launchedApplications() const override;
    int forceQuit(const RunningApp& app) override;
    bool openUrl(const QUrl& url) override;
    bool revealInFileManager(const QString& path) override;

    // One process as /proc shows it.
    struct Process {
        qint64 pid = 0;
        qint64 ppid = 0;
        quint64 startTime = 0; // clock ticks after boot
        qint64 residentBytes = 0;
        QString exe;
        QString comm;
        QStringList argv; // the first two words of the command line
    };
    // The fields of /proc/PID/stat we use; false when the text is malformed.
    static bool parseStat(const QByteArray& stat, Process* out);

    // What identifies the program of one desktop entry.
    struct DesktopApp {
        QString name;
        QString icon;
        QStringList programs; // base names of the programs it runs
        QString windowClass;  // StartupWMClass, lower case
    };
    // A desktop entry's text; false when it is no visible application.
    static bool parseDesktopEntry(const QByteArray& text, const QString& locale, DesktopApp* out);

private:
    QList<Process> userProcesses() const;
    QList<DesktopApp> desktopApps() const;

    QString m_procRoot;
    QStringList m_applicationDirs;
    mutable QMutex m_cacheMutex;
    mutable QHash<QString, QDateTime> m_cacheStamps;
    mutable QList<DesktopApp> m_cache;
};

} // namespace platform
