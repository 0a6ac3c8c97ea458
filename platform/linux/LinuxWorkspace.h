#pragma once

#include "platform/Platform.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <functional>

namespace platform {

// Running applications from /proc (the user's own processes with an executable), web pages and
// files opened through xdg-open, files revealed through the desktop's FileManager1 service.
//
// Launched applications are the user's processes that run the program of an installed graphical
// desktop entry (Terminal=true entries are no applications here), one per instance. A process is
// an entry's program when its executable (/proc/PID/exe) is that program (by path, by file name
// or by the entry's window class), or when it is the interpreter of a script the entry runs with
// that script as its first argument; what the command line merely mentions never counts. A
// process whose parent runs the same executable is a helper of that instance, and its memory is
// counted with it. The entries are re-read only when an applications folder changes. Callable
// from any thread.
class LinuxWorkspace : public Workspace {
public:
    explicit LinuxWorkspace(QString procRoot = QStringLiteral("/proc"), QStringList applicationDirs = {});
    QList<RunningApp> runningApplications() const override;
    QList<RunningApp> launchedApplications() const override;
    int forceQuit(const RunningApp& app) override;
    // SIGTERM to each instance, up to closeGraceMs for all of them to end, then SIGKILL to the
    // ones left; only processes of the current user that are still the ones listed.
    void closeApplications(const QList<RunningApp>& apps) override;
    static constexpr int kCloseGraceMs = 5000;
    // The same against any /proc; for callers whose list comes from elsewhere.
    static void closeApplications(const QString& procRoot, const QList<RunningApp>& apps, int graceMs);
    QList<QByteArray> heldPaths() const override;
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
        QStringList argv; // the first words of the command line, when asked for
    };
    // The fields of /proc/PID/stat we use; false when the text is malformed.
    static bool parseStat(const QByteArray& stat, Process* out);

    // What identifies the program of one desktop entry.
    struct DesktopApp {
        QString name;
        QString icon;
        QStringList programs; // file names of the executables it runs
        QString program;      // the program its Exec line starts, as written (a path or a bare name)
        QString interpreter;  // when Exec starts an interpreter: the interpreter, as written,
        QString script;       // and the script it runs, as written
        QString windowClass;  // StartupWMClass, lower case
        // Filled when the entries are loaded: real paths (no link in them), empty when unknown.
        QString programPath;     // the program, when it is no script
        QString scriptPath;      // the script the process's first argument must name
        QString interpreterPath; // the executable that runs it
    };
    // A desktop entry's text; false when it is no visible graphical application.
    static bool parseDesktopEntry(const QByteArray& text, const QString& locale, DesktopApp* out);
    // Fills the real paths of an entry: the program found as a shell would find it, a script's
    // interpreter from its "#!" line.
    static void resolvePrograms(DesktopApp* app);

private:
    // Sends sig to the listed process when it is still the one listed; with pidfd, hands over the
    // pinned process's descriptor (or -1). Returns 0 or an errno value.
    static int signalListed(const QString& procRoot, const RunningApp& app, int sig, int* pidfd);
    // The user's processes, those whose executable wanted accepts when it is given; the command
    // line only of those running one of commandLinesOf.
    QList<Process> userProcesses(const QSet<QString>& commandLinesOf = {},
                                 const std::function<bool(const QString& exe)>& wanted = {}) const;
    QList<DesktopApp> desktopApps() const;

    QString m_procRoot;
    QStringList m_applicationDirs;
    mutable QMutex m_cacheMutex;
    mutable QList<qint64> m_cacheStamps; // modification time of each folder, ns; -1 when absent
    mutable QList<DesktopApp> m_cache;
    // The first words of each process's command line as last read, with what tells that it still
    // runs the same program: the application check reads every process every few seconds, and the
    // command line is the dearest part to read.
    struct KnownCommandLine {
        quint64 startTime = 0;
        QString exe;
        QString comm;
        QStringList argv;
    };
    mutable QMutex m_processMutex;
    mutable QHash<qint64, KnownCommandLine> m_commandLines;
    // Process folders (number -> inode) whose executable was absent: kernel threads, ended processes.
    mutable QHash<qint64, quint64> m_withoutProgram;
};

} // namespace platform
