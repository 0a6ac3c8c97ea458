// `brindle sizes`, run as a user would run it.

#include "tests/support/DiskUsageTree.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one run. An exitCode of -1 means that the program did not end normally within the time
// limit; no real exit code is negative.
struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the built program and collects its output. Arguments go over as a list without a shell, so
// paths need no quoting.
CliRun brindle(const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_CLI), args);
    // Also false when the program could not be started. On this early return the QProcess
    // destructor ends a program that is still running.
    if (!p.waitForFinished(60000))
        return {-1, {}, "timed out"};
    // After a crash the exit code has no meaning, so it is replaced by -1 and can't pass for
    // success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Fixture with a small tree of known sizes: big 5000, dir 4000 (a 3000 and sub/b 1000) and small
// 20, 9020 bytes in total. An empty file whose name is not valid UTF-8 adds an entry to dir but no
// bytes.
class SizesCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = m_dir.path();
        TestEnv::writeSizedFile(root + "/big", 5000);
        TestEnv::writeSizedFile(root + "/dir/a", 3000);
        TestEnv::writeSizedFile(root + "/dir/sub/b", 1000);
        TestEnv::writeSizedFile(root + "/small", 20);
        // Created through the system call because a QString can't carry the lone byte 0xff
        // unchanged.
        const int fd = ::open((QFile::encodeName(root) + "/dir/\xff").constData(), O_CREAT | O_WRONLY, 0644);
        ::close(fd);
    }
    // Removed by its raw name before the temporary folder is deleted, since that deletion works
    // with QString names.
    void TearDown() override { ::unlink((QFile::encodeName(root) + "/dir/\xff").constData()); }
    QTemporaryDir m_dir;
    QString root;
};

TEST_F(SizesCommand, JsonGivesTheWholeTreeInTheOutlinesOrder)
{
    const CliRun r = brindle({"sizes", root, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject top = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(top["path"].toString(), root);
    EXPECT_EQ(top["bytes"].toInteger(), 9020);
    // Largest first: big with 5000, dir with 4000, small with 20.
    const QJsonArray children = top["children"].toArray();
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(children[0].toObject()["name"].toString(), "big");
    EXPECT_FALSE(children[0].toObject()["dir"].toBool());
    const QJsonObject dir = children[1].toObject();
    EXPECT_EQ(dir["name"].toString(), "dir");
    EXPECT_TRUE(dir["dir"].toBool());
    EXPECT_EQ(dir["bytes"].toInteger(), 4000);
    const QJsonArray inner = dir["children"].toArray();
    ASSERT_EQ(inner.size(), 3);
    // Within dir the order is a, sub and then the empty file, so index 1 is sub and its first
    // child is b.
    EXPECT_EQ(inner[1].toObject()["children"].toArray()[0].toObject()["name"].toString(), "b");
    // Searched in the raw output because the escape itself is being checked. The byte 0xff is
    // written as the lone surrogate 0xdc00 + 0xff = 0xdcff, from which the byte can be recovered.
    EXPECT_TRUE(r.out.contains("\"\\udcff\"")) << "a name that is not UTF-8 is escaped losslessly";
}

TEST_F(SizesCommand, TextShowsTheLargestOfEachLevelDownToTheDepth)
{
    const CliRun r = brindle({"sizes", root, "--top", "2", "--depth", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray dir = QFile::encodeName(root);
    const QList<QByteArray> lines = r.out.split('\n');
    // Seven lines of text, plus the empty piece that split leaves after the last newline.
    ASSERT_EQ(lines.size(), 8) << r.out.toStdString();
    EXPECT_TRUE(lines[0].endsWith("9020 bytes  " + dir));
    EXPECT_TRUE(lines[1].endsWith("5000  " + dir + "/big"));
    EXPECT_TRUE(lines[2].endsWith("4000  " + dir + "/dir/"));
    EXPECT_TRUE(lines[3].startsWith("  ") && lines[3].endsWith("3000  " + dir + "/dir/a")) << "a deeper level is indented";
    EXPECT_TRUE(lines[4].endsWith("1000  " + dir + "/dir/sub/"));
    // At depth two, a and sub fill the limit of two and the empty file is left over. The next line
    // does the same for small at the first level. The file b lies at a third level and is not
    // mentioned.
    EXPECT_EQ(lines[5], "  ... 1 more");
    EXPECT_EQ(lines[6], "... 1 more");
}

TEST_F(SizesCommand, TheTreeIsFreedBeforeExit)
{
    // LeakSanitizer's runtime, preloaded, checks the whole process at exit. An AddressSanitizer
    // build has it built in (and refuses a preloaded one).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#if !defined(__SANITIZE_ADDRESS__)
    QString runtime;
    // The empty entry at the end adds /usr/lib itself to the search; cleanPath then removes the
    // doubled slash. The last match wins.
    const QStringList libraryDirs = QDir("/usr/lib").entryList({"*-linux-gnu*"}, QDir::Dirs) << QString();
    for (const QString& dir : libraryDirs)
        if (QFileInfo::exists(QStringLiteral("/usr/lib/%1/liblsan.so.0").arg(dir)))
            runtime = QDir::cleanPath(QStringLiteral("/usr/lib/%1/liblsan.so.0").arg(dir));
    if (runtime.isEmpty())
        GTEST_SKIP() << "liblsan.so.0 (Debian package liblsan0) is not installed";
    // Set in the child's environment, so the test process itself runs without the preloaded
    // library.
    env.insert("LD_PRELOAD", runtime);
#endif
    // Appended to options already set. The code 23 keeps a leak apart from the command's own
    // failure codes 1 and 2.
    env.insert("LSAN_OPTIONS", env.value("LSAN_OPTIONS") + ":exitcode=23");
    // The two runs cover text output with the default threads and JSON output with a single
    // thread.
    for (const QStringList& args :
         {QStringList{"sizes", root}, QStringList{"sizes", root, "--threads", "1", "--json"}}) {
        const CliRun r = brindle(args, env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("LeakSanitizer")) << r.err.toStdString();
    }
}

TEST_F(SizesCommand, AFolderTheUserCannotReadCountsNothing)
{
    // Run as an unprivileged user (the super-user reads every folder).
    TestEnv::writeSizedFile(root + "/locked/secret", 700);
    ::chmod(QFile::encodeName(root).constData(), 0755);
    ::chmod(QFile::encodeName(root + "/locked").constData(), 0);
    QStringList args{"sizes", root, "--json"};
    QString program = QStringLiteral(BRINDLE_CLI);
    // As the super-user the test would read the locked folder after all, so the command is started
    // through setpriv with an ordinary user and no extra groups. The temporary folder was opened
    // to others above so that this user can enter it.
    if (::geteuid() == 0) {
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args;
        program = QStringLiteral("setpriv");
    }
    QProcess p;
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    ::chmod(QFile::encodeName(root + "/locked").constData(), 0755);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject top = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // With the locked file counted, the total would be 9720.
    EXPECT_EQ(top["bytes"].toInteger(), 9020) << "the locked folder adds nothing";
    // Without this flag the loop would pass silently if the folder were missing from the output.
    bool listed = false;
    for (const QJsonValue& child : top["children"].toArray())
        if (child.toObject()["name"].toString() == "locked") {
            listed = true;
            EXPECT_EQ(child.toObject()["bytes"].toInteger(), 0);
        }
    EXPECT_TRUE(listed);
}

TEST_F(SizesCommand, BadInputIsRefused)
{
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Exit code 2 stands for a command line that makes no sense: no folder, a zero limit, an
    // option without its value, an unknown option or two folders. A well-formed command on a
    // missing folder gives 1, and there the usage text is not required.
    for (const Case& c : QList<Case>{{{"sizes"}, 2},
                                     {{"sizes", root, "--top", "0"}, 2},
                                     {{"sizes", root, "--depth"}, 2},
                                     {{"sizes", root, "--bogus"}, 2},
                                     {{"sizes", root, root}, 2},
                                     {{"sizes", root + "/missing"}, 1}}) {
        const CliRun r = brindle(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        if (c.exitCode == 2) {
            EXPECT_TRUE(r.err.contains("usage: ")) << r.err.toStdString();
        }
    }
}

TEST(SizesCommandDiskUsage, SizesAndOrdersByTheSpaceTakenOnTheDisk)
{
    QTemporaryDir dir;
    const DiskUsageTree fixture(dir.path());
    if (!fixture.isMeaningful())
        GTEST_SKIP() << "the temporary folder's file system allocates no sparse files";
    // One tree, two measures. By length the sparse file comes first; by disk use another entry
    // must lead, and the total changes with it.
    struct Case {
        QStringList options;
        quint64 total;
        bool sparseFirst;
    } cases[] = {
        {{}, fixture.logicalBytes(), true},
        {{"--disk-usage"}, fixture.diskBytes(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CliRun json = brindle(QStringList{"sizes", dir.path(), "--json"} + c.options);
        ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
        const QJsonObject top = QJsonDocument::fromJson(json.out).object();
        EXPECT_EQ(quint64(top["bytes"].toInteger()), c.total);
        const QJsonArray children = top["children"].toArray();
        ASSERT_EQ(children.size(), 4);
        // Compares two truth values, so the disk case fails if sparse.img is still in front.
        EXPECT_EQ(children[0].toObject()["name"].toString() == "sparse.img", c.sparseFirst);

        const CliRun text = brindle(QStringList{"sizes", dir.path()} + c.options);
        ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
        // Skips the first column up to the double space, then expects the exact byte total.
        EXPECT_TRUE(
            text.out.mid(text.out.indexOf("  ") + 2).startsWith(QByteArray::number(c.total) + " bytes"))
            << text.out.toStdString();
    }
}

} // namespace
