#include "platform/linux/LinuxWorkspace.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {

// A fake /proc with processes of the current user and a folder of desktop entries.
class Fixture {
public:
    QString proc() const { return m_dir.path() + "/proc"; }
    QString apps() const { return m_dir.path() + "/applications"; }
    Fixture& process(qint64 pid, qint64 ppid, const QString& exe, const QString& comm, qint64 rssPages,
                     const QByteArray& cmdline = {})
    {
        const QString dir = proc() + "/" + QString::number(pid);
        QByteArray stat = QByteArray::number(pid) + " (" + comm.toUtf8() + ") S " + QByteArray::number(ppid);
        for (int field = 5; field <= 21; ++field)
            stat += " 0";
        stat += " " + QByteArray::number(pid * 100) + " 1000 " + QByteArray::number(rssPages) + " 0 0\n";
        TestEnv::writeFile(dir + "/stat", stat);
        TestEnv::writeFile(dir + "/cmdline", cmdline.isEmpty() ? exe.toUtf8() + '\0' : cmdline);
        TestEnv::symlink(exe, dir + "/exe");
        return *this;
    }
    Fixture& entry(const QString& file, const QByteArray& text)
    {
        TestEnv::writeFile(apps() + "/" + file, "[Desktop Entry]\nType=Application\n" + text);
        return *this;
    }
    // A folder of programs, named by its real path (no link in it), as /proc/PID/exe names them.
    QString bin() const { return QDir(m_dir.path()).canonicalPath() + "/bin"; }

private:
    QTemporaryDir m_dir;
};

QStringList listed(const platform::LinuxWorkspace& ws)
{
    QStringList out;
    for (const auto& a : ws.launchedApplications())
        out << QString("%1:%2").arg(a.pid).arg(a.name);
    return out;
}

TEST(LinuxApplications, DesktopEntriesTellApplicationsFromOtherProcesses)
{
    Fixture f;
    f.entry("editor.desktop", "Name=Editor\nName[zh_CN]=编辑器\nExec=/usr/bin/editor %F\nIcon=editor\n")
        .entry("browser.desktop",
               "Name=Browser\nExec=env MOZ=1 browser-launcher %u\nStartupWMClass=Browser-Bin\n")
        .entry("shell.desktop", "Name=Shell\nExec=gnome-shell\nNoDisplay=true\n");
    const long page = sysconf(_SC_PAGESIZE);
    f.process(100, 1, "/usr/bin/editor", "editor", 10)
        .process(101, 1, "/usr/bin/editor", "editor", 20) // a second instance
        .process(200, 1, "/opt/browser/browser-bin", "browser-bin", 100)
        .process(201, 200, "/opt/browser/browser-bin", "browser-bin", 50) // its helper
        .process(400, 1, "/usr/bin/bash", "bash", 5)
        .process(500, 1, "/usr/bin/gnome-shell", "gnome-shell", 5);
    TestEnv::writeFile(f.proc() + "/600/stat", "600 (kworker) S 2 0\n"); // a kernel thread: no exe
    TestEnv::writeFile(f.proc() + "/self/stat", "");

    const platform::LinuxWorkspace ws(f.proc(), {f.apps()});
    QStringList seen;
    for (const auto& a : ws.launchedApplications())
        seen << QString("%1:%2:%3").arg(a.pid).arg(a.name).arg(a.residentBytes / page);
    EXPECT_EQ(seen, (QStringList{"100:Editor:10", "101:Editor:20", "200:Browser:150"}));

    // Every process of the user stays visible to the running-application test.
    EXPECT_EQ(ws.runningApplications().size(), 6);
}

// Only graphical programs count, and only by what the process runs: its executable, or the script
// its interpreter was started with. What a command line merely mentions names no application.
TEST(LinuxApplications, AProcessIsAnApplicationByItsExecutableOrItsScriptOnly)
{
    Fixture f;
    const QString bin = f.bin();
    TestEnv::writeFile(bin + "/python3.11", "\x7f"
                                            "ELF");
    TestEnv::symlink(bin + "/python3.11", bin + "/python3");
    TestEnv::writeFile(bin + "/viewer", "#!" + QFile::encodeName(bin) + "/python3 -s\nprint()\n");
    TestEnv::writeFile(bin + "/tool.py", "print()\n");
    TestEnv::writeFile(bin + "/other.py", "print()\n");
    f.entry("vim.desktop", "Name=Vim\nExec=vim %F\nTerminal=true\n")
        .entry("htop.desktop", "Name=Htop\nExec=htop\nTerminal=true\n")
        .entry("firefox.desktop", "Name=Firefox\nExec=firefox %u\n")
        .entry("notes.desktop", "Name=Notes\nExec=notes\n")
        .entry("viewer.desktop", "Name=Viewer\nExec=" + QFile::encodeName(bin) + "/viewer %F\n")
        .entry("tool.desktop", "Name=Tool\nExec=" + QFile::encodeName(bin) + "/python3 " +
                                   QFile::encodeName(bin) + "/tool.py\n")
        .entry("shell.desktop", "Name=Shell Thing\nExec=sh -c \"notes --new\"\n");
    auto cmd = [](std::initializer_list<QByteArray> words) {
        QByteArray out;
        for (const QByteArray& w : words)
            out += w + '\0';
        return out;
    };
    const QByteArray py = QFile::encodeName(bin + "/python3");
    f.process(10, 1, "/usr/bin/vim", "vim", 1)
        .process(11, 1, "/usr/bin/htop", "htop", 1)
        .process(12, 1, "/usr/bin/cat", "cat", 1, cmd({"cat", "/home/u/notes"}))
        .process(13, 1, "/usr/bin/man", "man", 1, cmd({"man", "firefox"}))
        .process(14, 1, "/usr/bin/cat", "cat", 1, cmd({"cat", QFile::encodeName(bin + "/viewer")}))
        .process(15, 1, bin + "/python3.11", "viewer", 1, cmd({py, "-s", QFile::encodeName(bin + "/viewer")}))
        .process(16, 1, bin + "/python3.11", "python3", 1,
                 cmd({"python3", QFile::encodeName(bin + "/tool.py")}))
        .process(17, 1, bin + "/python3.11", "python3", 1,
                 cmd({"python3", QFile::encodeName(bin + "/other.py")}))
        .process(18, 1, "/usr/lib/firefox/firefox", "firefox", 1)
        .process(19, 1, "/usr/lib/firefox/firefox (deleted)", "firefox", 1) // replaced by an upgrade
        .process(20, 1, "/usr/bin/bash", "firefox", 1, cmd({"firefox", "-c", "x"}))
        .process(21, 1, "/usr/bin/dash", "sh", 1, cmd({"sh", "-c", "notes --new"}))
        .process(22, 1, "/usr/bin/notes", "notes", 1);
    EXPECT_EQ(listed(platform::LinuxWorkspace(f.proc(), {f.apps()})),
              (QStringList{"15:Viewer", "16:Tool", "18:Firefox", "19:Firefox", "22:Notes"}));
}

// The check runs every few seconds on the same workspace: a process that has since run another
// program (a launcher that execs the application) is seen as what it runs now.
TEST(LinuxApplications, AProcessThatRunsAnotherProgramIsSeenAfresh)
{
    Fixture f;
    const QString bin = f.bin();
    TestEnv::writeFile(bin + "/python3.11", "\x7f"
                                            "ELF");
    TestEnv::writeFile(bin + "/tool.py", "print()\n");
    f.entry("tool.desktop", "Name=Tool\nExec=" + QFile::encodeName(bin) + "/python3.11 " +
                                QFile::encodeName(bin) + "/tool.py\n")
        .entry("notes.desktop", "Name=Notes\nExec=notes\n");
    f.process(30, 1, "/usr/bin/dash", "sh", 1, QByteArray("sh\0-c\0launch\0", 13))
        .process(31, 1, "/usr/bin/dash", "sh", 1, QByteArray("sh\0-c\0launch\0", 13));
    const platform::LinuxWorkspace ws(f.proc(), {f.apps()});
    EXPECT_EQ(listed(ws), QStringList{});

    auto exec = [&](qint64 pid, const QString& exe, const QString& comm, const QByteArray& cmdline) {
        QFile::remove(f.proc() + "/" + QString::number(pid) + "/exe");
        f.process(pid, 1, exe, comm, 1, cmdline);
    };
    exec(30, bin + "/python3.11", "python3", QByteArray("python3\0", 8) + QFile::encodeName(bin + "/tool.py") + '\0');
    exec(31, "/usr/bin/notes", "notes", QByteArray("notes\0", 6));
    EXPECT_EQ(listed(ws), (QStringList{"30:Tool", "31:Notes"}));
}

// Folders without an executable (kernel threads, ended processes) are passed over on later checks,
// but a number given to a new process is a new folder, read afresh.
TEST(LinuxApplications, ANumberFreedByAProcessWithoutProgramIsReadAgainForTheNextProcess)
{
    Fixture f;
    f.entry("notes.desktop", "Name=Notes\nExec=notes\n");
    TestEnv::writeFile(f.proc() + "/40/stat", "40 (kworker) S 2 0\n");
    const platform::LinuxWorkspace ws(f.proc(), {f.apps()});
    EXPECT_EQ(listed(ws), QStringList{});

    // The new folder is made before the old one goes, as /proc does: never the same inode.
    const QString fresh = f.proc() + "/fresh";
    f.process(41, 1, "/usr/bin/notes", "notes", 1);
    ASSERT_TRUE(QDir().rename(f.proc() + "/41", fresh));
    ASSERT_TRUE(QDir(f.proc() + "/40").removeRecursively());
    ASSERT_TRUE(QDir().rename(fresh, f.proc() + "/40"));
    EXPECT_EQ(listed(ws), QStringList{"40:Notes"});
}

TEST(LinuxApplications, StatWithOddCommandNames)
{
    platform::LinuxWorkspace::Process p;
    QByteArray stat = "42 (a) b) c) S 7";
    for (int field = 5; field <= 21; ++field)
        stat += " 0";
    stat += " 12345 0 3";
    ASSERT_TRUE(platform::LinuxWorkspace::parseStat(stat, &p));
    EXPECT_EQ(p.comm, "a) b) c");
    EXPECT_EQ(p.ppid, 7);
    EXPECT_EQ(p.startTime, 12345u);
    // A resident size (pages) no machine has, or below zero: bytes would overflow.
    const QByteArray withoutRss = stat.left(stat.lastIndexOf(' ') + 1);
    for (const QByteArray& bad : {QByteArray(""), QByteArray("42 (x) S 1 2 3"), QByteArray("42 x S"),
                                  withoutRss + "9223372036854775807", withoutRss + "-3"})
        EXPECT_FALSE(platform::LinuxWorkspace::parseStat(bad, &p)) << bad.constData();
}

TEST(LinuxApplications, ForceQuitKillsOnlyTheProcessThatWasListed)
{
    QProcess child;
    child.start("sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted());
    platform::LinuxWorkspace ws;
    platform::RunningApp listed;
    for (const auto& a : ws.runningApplications())
        if (a.pid == child.processId())
            listed = a;
    ASSERT_EQ(listed.pid, child.processId());

    platform::RunningApp reused = listed;
    reused.startTime += 1; // the number now names a later process
    EXPECT_EQ(ws.forceQuit(reused), ESRCH);
    EXPECT_EQ(child.state(), QProcess::Running);

    platform::RunningApp none;
    none.pid = 1;
    EXPECT_EQ(ws.forceQuit(none), EINVAL);

    EXPECT_EQ(ws.forceQuit(listed), 0);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(ws.forceQuit(listed), ESRCH) << "gone";
}

} // namespace
