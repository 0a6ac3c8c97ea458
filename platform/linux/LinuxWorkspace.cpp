#include "platform/linux/LinuxWorkspace.h"

#include "platform/linux/DesktopEntry.h"
#include "platform/linux/SysFile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

QString baseName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The program words of an Exec line: the first word, or the --command of a flatpak launch.
QStringList execPrograms(const QString& exec)
{
    const QStringList words = DesktopEntry::splitCommandLine(exec).value_or(QStringList());
    qsizetype first = 0;
    if (!words.isEmpty() && baseName(words[0]) == QLatin1String("env")) // env VAR=value program
        for (first = 1; first < words.size() && (words[first].contains(QLatin1Char('=')) || words[first].startsWith(QLatin1Char('-'))); ++first) {}
    if (first >= words.size())
        return {};
    QStringList out{baseName(words[first])};
    if (out[0] == QLatin1String("flatpak"))
        for (const QString& w : words)
            if (w.startsWith(QLatin1String("--command=")))
                out << baseName(w.mid(10));
    return out;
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
    out->residentBytes = rssPages * (pageSize > 0 ? pageSize : 4096);
    out->comm = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    return true;
}

QList<LinuxWorkspace::Process> LinuxWorkspace::userProcesses() const
{
    QList<Process> out;
    const uid_t me = getuid();
    const QByteArray root = QFile::encodeName(m_procRoot);
    DIR* proc = ::opendir(root.constData());
    if (!proc)
        return out;
    while (const dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long long pid = std::strtoll(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const QByteArray dir = root + '/' + e->d_name;
        struct stat st;
        if (::stat(dir.constData(), &st) != 0 || st.st_uid != me)
            continue;
        // Kernel threads and processes we may not inspect have no readable executable.
        char target[4096];
        const ssize_t n = ::readlink((dir + "/exe").constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        Process p;
        p.pid = pid;
        p.exe = QFile::decodeName(QByteArray(target, n));
        if (const auto stat = SysFile::read(dir + "/stat"); !stat || !parseStat(*stat, &p)) {
            p = Process{pid, 0, 0, 0, p.exe, {}, {}}; // no start time: it can be listed, never killed
            p.comm = QString::fromUtf8(SysFile::readLine(QFile::decodeName(dir + "/comm")));
        }
        const QByteArray cmdline = SysFile::read(dir + "/cmdline").value_or(QByteArray());
        for (const QByteArray& word : cmdline.split('\0').mid(0, 2))
            p.argv << QString::fromLocal8Bit(word);
        out.append(p);
    }
    ::closedir(proc);
    std::sort(out.begin(), out.end(), [](const Process& a, const Process& b) { return a.pid < b.pid; });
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
        keys.insert(QString::fromUtf8(line.left(eq).trimmed()), QString::fromUtf8(line.mid(eq + 1).trimmed()));
    }
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        keys.value(QStringLiteral("NoDisplay")) == QLatin1String("true") ||
        keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    out->programs = execPrograms(keys.value(QStringLiteral("Exec")));
    const QString tryExec = keys.value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty())
        out->programs << baseName(tryExec);
    out->programs.removeAll(QString());
    out->windowClass = keys.value(QStringLiteral("StartupWMClass")).toLower();
    if (out->programs.isEmpty() && out->windowClass.isEmpty())
        return false;
    const QString lang = locale.section(QLatin1Char('_'), 0, 0);
    out->name = keys.value(QStringLiteral("Name[%1]").arg(locale),
                           keys.value(QStringLiteral("Name[%1]").arg(lang), keys.value(QStringLiteral("Name"))));
    out->icon = keys.value(QStringLiteral("Icon"));
    return true;
}

QList<LinuxWorkspace::DesktopApp> LinuxWorkspace::desktopApps() const
{
    QMutexLocker lock(&m_cacheMutex);
    QHash<QString, QDateTime> stamps;
    for (const QString& dir : m_applicationDirs)
        stamps.insert(dir, QFileInfo(dir).lastModified());
    if (stamps == m_cacheStamps && !m_cacheStamps.isEmpty())
        return m_cache;
    QList<DesktopApp> apps;
    const QString locale = QLocale::system().name();
    for (const QString& dir : m_applicationDirs) {
        QDir d(dir);
        for (const QString& f : d.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            DesktopApp app;
            if (const auto text = SysFile::read(d.filePath(f)); text && parseDesktopEntry(*text, locale, &app))
                apps.append(app);
        }
    }
    m_cacheStamps = stamps;
    m_cache = apps;
    return apps;
}

QList<RunningApp> LinuxWorkspace::launchedApplications() const
{
    const QList<DesktopApp> entries = desktopApps();
    QHash<QString, const DesktopApp*> byProgram, byClass;
    for (const DesktopApp& e : entries) {
        for (const QString& p : e.programs)
            byProgram.insert(p, &e);
        if (!e.windowClass.isEmpty())
            byClass.insert(e.windowClass, &e);
    }
    const QList<Process> processes = userProcesses();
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
        const DesktopApp* entry = nullptr;
        const QString exeName = baseName(p.exe);
        for (const QString& candidate : {exeName, p.comm, baseName(p.argv.value(0)), baseName(p.argv.value(1))}) {
            if (candidate.isEmpty())
                continue;
            entry = byProgram.value(candidate, byClass.value(candidate.toLower()));
            if (entry)
                break;
        }
        if (!entry)
            continue;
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

int LinuxWorkspace::forceQuit(const RunningApp& app)
{
    const pid_t pid = pid_t(app.pid);
    if (pid <= 1 || pid == getpid() || qint64(pid) != app.pid)
        return EINVAL;
    // Pin the process first, then check it is still the one listed: a pidfd cannot be redirected
    // to a later process that reuses the number.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 && errno != ENOSYS)
        return errno;
    const QString dir = m_procRoot + QLatin1Char('/') + QString::number(app.pid);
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
        rc = ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0 ? 0 : errno;
    else
        rc = ::kill(pid, SIGKILL) == 0 ? 0 : errno;
    if (pidfd >= 0)
        ::close(pidfd);
    return rc;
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
