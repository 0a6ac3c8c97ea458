#include "platform/linux/LinuxWorkspace.h"

#include "platform/linux/DesktopEntry.h"
#include "platform/linux/SysFile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

QString baseName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The words of an Exec line or a "#!" line, with quotes and escapes removed; none when the
// quoting is broken.
QStringList splitWords(const QString& line)
{
    return DesktopEntry::splitCommandLine(line).value_or(QStringList());
}

// The index of the program word: the first word, or the one after "env" and its settings and
// options; words.size() when there is none.
qsizetype programWord(const QStringList& words)
{
    if (words.isEmpty() || baseName(words[0]) != QLatin1String("env"))
        return 0;
    qsizetype i = 1;
    while (i < words.size() && (words[i].contains(QLatin1Char('=')) || words[i].startsWith(QLatin1Char('-'))))
        ++i;
    return i;
}

// Programs that run a script named by their first argument: the script tells the application.
bool isInterpreter(const QString& name)
{
    static const QRegularExpression interpreters(QStringLiteral(
        "^((ba|da|z|k|c|tc)?sh|fish|python[0-9.]*|pypy[0-9.]*|perl[0-9.]*|ruby[0-9.]*|node|nodejs|java|gjs|"
        "lua[0-9.]*|luajit|tclsh[0-9.]*|wish[0-9.]*|mono|php[0-9.]*|electron[0-9]*)$"));
    return interpreters.match(name).hasMatch();
}

// The first argument that is not an option: the script an interpreter runs.
QString firstOperand(const QStringList& words, qsizetype from)
{
    for (qsizetype i = from; i < words.size(); ++i)
        if (!words[i].startsWith(QLatin1Char('-')))
            return words[i];
    return {};
}

// The path with every link resolved; empty when nothing is there.
QString realPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    const QString out = real ? QFile::decodeName(real) : QString();
    ::free(real);
    return out;
}

// A program as a shell finds it: a path as it stands, a bare name on PATH.
QString findProgram(const QString& program)
{
    if (program.contains(QLatin1Char('/')))
        return program.startsWith(QLatin1Char('/')) ? realPath(program) : QString();
    return realPath(QStandardPaths::findExecutable(program));
}

// The kernel names a replaced executable "path (deleted)".
QString liveExe(const QString& exe)
{
    static const QString deleted = QStringLiteral(" (deleted)");
    return exe.endsWith(deleted) ? exe.chopped(deleted.size()) : exe;
}

QByteArray readLink(int dirFd, const char* name)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(dirFd, name, target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target)
        return {};
    QByteArray path(target, n);
    if (path.endsWith(" (deleted)"))
        path.chop(10);
    return path;
}

// Calls f(descriptor of root, the process's entry, its number) for every process folder under root.
template <typename F> void forEachProcessFolder(const QByteArray& root, F f)
{
    DIR* proc = ::opendir(root.constData());
    if (!proc)
        return;
    while (const dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long long pid = std::strtoll(e->d_name, &end, 10);
        if (pid > 0 && *end == '\0')
            f(::dirfd(proc), *e, qint64(pid));
    }
    ::closedir(proc);
}

bool ownedBy(int procFd, const char* name, uid_t uid)
{
    struct stat st;
    return ::fstatat(procFd, name, &st, 0) == 0 && st.st_uid == uid;
}

} // namespace

LinuxWorkspace::LinuxWorkspace(QString procRoot, QStringList applicationDirs)
    : m_procRoot(std::move(procRoot)), m_applicationDirs(std::move(applicationDirs))
{
    if (m_applicationDirs.isEmpty())
        m_applicationDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

bool LinuxWorkspace::parseStat(const QByteArray& stat, Process* out)
{
    // "pid (comm) state ppid ..."; comm may hold blanks and parentheses: the last ')' ends it.
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    if (f.size() < 22) // fields 3 .. 24
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    out->ppid = f[1].toLongLong(&ok1);
    out->startTime = f[19].toULongLong(&ok2);
    const qint64 rssPages = f[21].toLongLong(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return false;
    static const long pageSize = sysconf(_SC_PAGESIZE);
    const qint64 page = pageSize > 0 ? pageSize : 4096;
    if (rssPages < 0 || rssPages > LLONG_MAX / page) // no memory is that large: the text is damaged
        return false;
    out->residentBytes = rssPages * page;
    out->comm = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    return true;
}

QList<LinuxWorkspace::Process> LinuxWorkspace::userProcesses(const QSet<QString>& commandLinesOf,
                                                             const std::function<bool(const QString&)>& wanted) const
{
    QList<Process> out;
    QMutexLocker lock(&m_processMutex);
    QHash<qint64, KnownCommandLine> seen;
    QHash<qint64, quint64> withoutProgram;
    withoutProgram.reserve(m_withoutProgram.size() + 16); // no regrowth every check
    const QByteArray root = QFile::encodeName(m_procRoot);
    const uid_t me = getuid();
    forEachProcessFolder(root, [&](int procFd, const dirent& e, qint64 pid) {
        const quint64 inode = e.d_ino;
        // A kernel thread or a process that has ended never gets an executable, and /proc makes a
        // new folder (a new inode) for a new process under the same number: such a folder seen
        // before is passed over unread. Run as root, most of /proc is kernel threads.
        if (inode != 0 && m_withoutProgram.value(pid) == inode) {
            withoutProgram.insert(pid, inode);
            return;
        }
        // The program first: most processes run none the caller wants, and their owner and stat
        // are then never read (one call a process, every check, instead of five). Processes we
        // may not inspect have no readable executable.
        errno = 0;
        const QByteArray exe = readLink(procFd, (QByteArray(e.d_name) + "/exe").constData());
        if (exe.isEmpty()) {
            if (errno == ENOENT)
                withoutProgram.insert(pid, inode);
            return;
        }
        Process p;
        p.pid = pid;
        p.exe = QFile::decodeName(exe);
        if (wanted && !wanted(p.exe))
            return;
        if (!ownedBy(procFd, e.d_name, me))
            return;
        const QByteArray dir = root + '/' + e.d_name;
        if (const auto stat = SysFile::read(dir + "/stat", SysFile::End::ShortRead); !stat || !parseStat(*stat, &p)) {
            p = Process{pid, 0, 0, 0, p.exe, {}, {}}; // no start time: it can be listed, never killed
            p.comm = QString::fromUtf8(SysFile::readLine(QFile::decodeName(dir + "/comm")));
        }
        if (!commandLinesOf.contains(p.exe)) {
            out.append(p);
            return;
        }
        // The same process (number and start) running the same program under the same name has
        // the same command line: only an exec changes it, and an exec changes the program or the
        // name the kernel gives it.
        const auto known = m_commandLines.constFind(pid);
        if (p.startTime != 0 && known != m_commandLines.constEnd() && known->startTime == p.startTime &&
            known->exe == p.exe && known->comm == p.comm) {
            p.argv = known->argv;
        } else {
            const QByteArray cmdline = SysFile::read(dir + "/cmdline", SysFile::End::ShortRead).value_or(QByteArray());
            for (const QByteArray& word : cmdline.split('\0').mid(0, 4))
                p.argv << QString::fromLocal8Bit(word);
        }
        seen.insert(pid, {p.startTime, p.exe, p.comm, p.argv});
        out.append(p);
    });
    m_commandLines = std::move(seen); // only the processes that still run
    m_withoutProgram = std::move(withoutProgram);
    std::sort(out.begin(), out.end(), [](const Process& a, const Process& b) { return a.pid < b.pid; });
    return out;
}

QList<QByteArray> LinuxWorkspace::heldPaths() const
{
    QList<QByteArray> out;
    QSet<QByteArray> seen;
    auto add = [&](const QByteArray& path) {
        if (path.startsWith('/') && !seen.contains(path)) {
            seen.insert(path);
            out.append(path);
        }
    };
    const QByteArray root = QFile::encodeName(m_procRoot);
    const uid_t me = getuid();
    forEachProcessFolder(root, [&](int procFd, const dirent& e, qint64) {
        if (!ownedBy(procFd, e.d_name, me))
            return;
        const QByteArray dir = root + '/' + e.d_name;
        add(readLink(AT_FDCWD, (dir + "/cwd").constData()));
        // Open descriptors; sockets, pipes and the like name no path.
        if (DIR* fds = ::opendir((dir + "/fd").constData())) {
            while (const dirent* e = ::readdir(fds))
                if (e->d_name[0] != '.')
                    add(readLink(::dirfd(fds), e->d_name));
            ::closedir(fds);
        }
        // "start-end perms offset dev inode   path": the path is what follows the fifth field;
        // the kernel writes a newline in a name as "\012".
        const QByteArray maps = SysFile::read(dir + "/maps").value_or(QByteArray());
        for (const QByteArray& line : maps.split('\n')) {
            const qsizetype slash = line.indexOf(" /");
            if (slash < 0)
                continue;
            QByteArray path = line.mid(slash + 1).replace("\\012", "\n");
            if (path.endsWith(" (deleted)"))
                path.chop(10);
            add(path);
        }
    });
    return out;
}

QList<RunningApp> LinuxWorkspace::runningApplications() const
{
    QList<RunningApp> apps;
    for (const Process& p : userProcesses()) {
        RunningApp app;
        app.pid = p.pid;
        app.executablePath = p.exe;
        app.bundleIdentifier = baseName(p.exe);
        app.name = p.comm.isEmpty() ? app.bundleIdentifier : p.comm;
        app.residentBytes = p.residentBytes;
        app.startTime = p.startTime;
        apps.append(app);
    }
    return apps;
}

bool LinuxWorkspace::parseDesktopEntry(const QByteArray& text, const QString& locale, DesktopApp* out)
{
    bool inEntry = false;
    QHash<QString, QString> keys;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inEntry || eq <= 0 || line.startsWith('#'))
            continue;
        keys.insert(QString::fromUtf8(line.left(eq).trimmed()),
                    QString::fromUtf8(line.mid(eq + 1).trimmed()));
    }
    // A terminal program (an editor, a monitor) runs in a terminal window: no application here.
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        keys.value(QStringLiteral("NoDisplay")) == QLatin1String("true") ||
        keys.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
        keys.value(QStringLiteral("Terminal")) == QLatin1String("true"))
        return false;
    const QStringList words = splitWords(keys.value(QStringLiteral("Exec")));
    const qsizetype first = programWord(words);
    const QString program = words.value(first);
    *out = DesktopApp{};
    if (baseName(program) == QLatin1String("flatpak")) {
        // The launcher is gone once the sandbox runs: the application is its --command.
        for (const QString& w : words)
            if (w.startsWith(QLatin1String("--command=")))
                out->programs << baseName(w.mid(10));
    } else if (isInterpreter(baseName(program))) {
        out->interpreter = program;
        out->script = firstOperand(words, first + 1);
    } else if (!program.isEmpty()) {
        out->program = program;
        out->programs << baseName(program);
    }
    const QString tryExec = keys.value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && !isInterpreter(baseName(tryExec)))
        out->programs << baseName(tryExec);
    out->programs.removeAll(QString());
    out->windowClass = keys.value(QStringLiteral("StartupWMClass")).toLower();
    if (out->programs.isEmpty() && out->script.isEmpty() && out->windowClass.isEmpty())
        return false;
    const QString lang = locale.section(QLatin1Char('_'), 0, 0);
    out->name =
        keys.value(QStringLiteral("Name[%1]").arg(locale),
                   keys.value(QStringLiteral("Name[%1]").arg(lang), keys.value(QStringLiteral("Name"))));
    out->icon = keys.value(QStringLiteral("Icon"));
    return true;
}

void LinuxWorkspace::resolvePrograms(DesktopApp* app)
{
    app->programPath = app->scriptPath = app->interpreterPath = QString();
    if (!app->script.isEmpty()) {
        app->scriptPath = app->script.startsWith(QLatin1Char('/')) ? realPath(app->script) : QString();
        app->interpreterPath = findProgram(app->interpreter);
        return;
    }
    const QString program = findProgram(app->program);
    QFile file(program);
    if (program.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.readLine(4096);
    if (!head.startsWith("#!")) {
        app->programPath = program;
        return;
    }
    // A script: its interpreter runs, with the script's path as its first operand.
    const QStringList words = splitWords(QString::fromLocal8Bit(head.mid(2)).trimmed());
    const qsizetype first = programWord(words);
    app->scriptPath = program;
    app->interpreterPath = first < words.size() ? findProgram(words[first]) : QString();
}

QList<LinuxWorkspace::DesktopApp> LinuxWorkspace::desktopApps() const
{
    QMutexLocker lock(&m_cacheMutex);
    // The folders' change times, asked every check: one stat each, no date conversion.
    QList<qint64> stamps;
    stamps.reserve(m_applicationDirs.size());
    for (const QString& dir : m_applicationDirs) {
        struct stat st;
        stamps.append(::stat(QFile::encodeName(dir).constData(), &st) == 0
                          ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                          : -1);
    }
    if (stamps == m_cacheStamps && !m_cacheStamps.isEmpty())
        return m_cache;
    QList<DesktopApp> apps;
    const QString locale = QLocale::system().name();
    for (const QString& dir : m_applicationDirs) {
        QDir d(dir);
        for (const QString& f : d.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            DesktopApp app;
            if (const auto text = SysFile::read(d.filePath(f));
                text && parseDesktopEntry(*text, locale, &app)) {
                resolvePrograms(&app);
                apps.append(app);
            }
        }
    }
    m_cacheStamps = stamps;
    m_cache = apps;
    return apps;
}

QList<RunningApp> LinuxWorkspace::launchedApplications() const
{
    const QList<DesktopApp> entries = desktopApps();
    QHash<QString, const DesktopApp*> byPath, byProgram, byClass, byScript;
    QSet<QString> interpreters;
    for (const DesktopApp& e : entries) {
        if (!e.programPath.isEmpty())
            byPath.insert(e.programPath, &e);
        for (const QString& p : e.programs)
            byProgram.insert(p, &e);
        if (!e.windowClass.isEmpty())
            byClass.insert(e.windowClass, &e);
        if (!e.scriptPath.isEmpty() && !e.interpreterPath.isEmpty()) {
            byScript.insert(e.scriptPath, &e);
            interpreters.insert(e.interpreterPath);
        }
    }
    // The entry whose program the process runs: its executable, or the script its interpreter
    // was started with. A word of the command line alone (`man firefox`) names nothing.
    auto entryRunning = [&](const QString& exe) -> const DesktopApp* {
        const QString exeName = baseName(exe);
        return byPath.value(exe, byProgram.value(exeName, byClass.value(exeName.toLower())));
    };
    auto entryOf = [&](const Process& p) -> const DesktopApp* {
        const QString exe = liveExe(p.exe);
        if (const DesktopApp* e = entryRunning(exe))
            return e;
        // Resolving the script walks the file system: only for an interpreter some entry runs.
        if (!interpreters.contains(exe))
            return nullptr;
        const QString script = firstOperand(p.argv, 1);
        if (!script.startsWith(QLatin1Char('/')))
            return nullptr;
        const DesktopApp* e = byScript.value(realPath(script));
        return e && e->interpreterPath == exe ? e : nullptr;
    };
    // A process whose program no entry runs is neither an instance nor the helper of one (a helper
    // runs its instance's program): its owner and stat are left unread.
    const QList<Process> processes = userProcesses(
        interpreters, [&](const QString& exe) { return entryRunning(exe) || interpreters.contains(exe); });
    QHash<qint64, qsizetype> indexOf;
    for (qsizetype i = 0; i < processes.size(); ++i)
        indexOf.insert(processes[i].pid, i);

    // The process that started an instance: the furthest ancestor running the same executable.
    auto instanceOf = [&](const Process& p) {
        const Process* top = &p;
        for (int depth = 0; depth < 64; ++depth) {
            const auto parent = indexOf.find(top->ppid);
            if (parent == indexOf.end() || processes[*parent].exe != p.exe)
                break;
            top = &processes[*parent];
        }
        return top;
    };

    QList<RunningApp> apps;
    QHash<qint64, qsizetype> appOfPid; // top process of an instance -> its row
    for (const Process& p : processes) {
        if (instanceOf(p) != &p)
            continue; // a helper of an instance
        const DesktopApp* entry = entryOf(p);
        if (!entry)
            continue;
        const QString exeName = baseName(liveExe(p.exe));
        RunningApp app;
        app.pid = p.pid;
        app.name = entry->name.isEmpty() ? exeName : entry->name;
        app.bundleIdentifier = exeName;
        app.executablePath = p.exe;
        app.iconName = entry->icon;
        app.startTime = p.startTime;
        appOfPid.insert(p.pid, apps.size());
        apps.append(app);
    }
    // Each instance's memory: its own and that of its helpers.
    for (const Process& p : processes) {
        if (const auto row = appOfPid.find(instanceOf(p)->pid); row != appOfPid.end())
            apps[*row].residentBytes += p.residentBytes;
    }
    return apps;
}

int LinuxWorkspace::signalListed(const QString& procRoot, const RunningApp& app, int sig, int* pidfdOut)
{
    if (pidfdOut)
        *pidfdOut = -1;
    const pid_t pid = pid_t(app.pid);
    if (pid <= 1 || pid == getpid() || qint64(pid) != app.pid)
        return EINVAL;
    // Pin the process first, then check it is still the one listed: a pidfd cannot be redirected
    // to a later process that reuses the number.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 && errno != ENOSYS)
        return errno;
    const QString dir = procRoot + QLatin1Char('/') + QString::number(app.pid);
    struct stat st;
    Process now;
    const auto stat = SysFile::read(dir + QStringLiteral("/stat"));
    int rc = 0;
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || !stat || !parseStat(*stat, &now))
        rc = ESRCH;
    else if (st.st_uid != getuid())
        rc = EPERM;
    else if (now.startTime == 0 || now.startTime != app.startTime)
        rc = ESRCH; // the number now names another process
    else if (pidfd >= 0)
        rc = ::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0) == 0 ? 0 : errno;
    else
        rc = ::kill(pid, sig) == 0 ? 0 : errno;
    if (pidfd >= 0 && rc == 0 && pidfdOut)
        *pidfdOut = pidfd;
    else if (pidfd >= 0)
        ::close(pidfd);
    return rc;
}

int LinuxWorkspace::forceQuit(const RunningApp& app)
{
    return signalListed(m_procRoot, app, SIGKILL, nullptr);
}

void LinuxWorkspace::closeApplications(const QList<RunningApp>& apps)
{
    closeApplications(m_procRoot, apps, kCloseGraceMs);
}

void LinuxWorkspace::closeApplications(const QString& procRoot, const QList<RunningApp>& apps, int graceMs)
{
    struct Asked {
        RunningApp app;
        int pidfd;
    };
    QList<Asked> asked;
    for (const RunningApp& app : apps) {
        int pidfd = -1;
        if (signalListed(procRoot, app, SIGTERM, &pidfd) == 0)
            asked.append({app, pidfd});
    }
    // A pidfd turns readable when its process has ended: wait on all of them until the deadline.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        std::vector<pollfd> fds;
        for (const Asked& a : asked)
            if (a.pidfd >= 0)
                fds.push_back({a.pidfd, POLLIN, 0});
        const qint64 left = graceMs - clock.elapsed();
        if (fds.empty() || left <= 0)
            break;
        if (::poll(fds.data(), fds.size(), int(left)) < 0 && errno != EINTR)
            break;
        for (Asked& a : asked) {
            for (const pollfd& f : fds)
                if (f.fd == a.pidfd && (f.revents & (POLLIN | POLLHUP))) {
                    ::close(a.pidfd);
                    a.pidfd = -2; // ended
                }
        }
    }
    for (Asked& a : asked) {
        if (a.pidfd == -2)
            continue;
        if (a.pidfd >= 0) {
            ::syscall(SYS_pidfd_send_signal, a.pidfd, SIGKILL, nullptr, 0);
            ::close(a.pidfd);
        } else {
            signalListed(procRoot, a.app, SIGKILL, nullptr); // no pidfd on this kernel: checked again
        }
    }
}

bool LinuxWorkspace::openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

bool LinuxWorkspace::revealInFileManager(const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace platform
