// The srm executable as the shredder runs it: flags, hard links, links, folders, refusals.

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The initial values stand for a run that gave no result: srm() returns them untouched when the
// process doesn't start or is still running after two minutes. An exitCode of -1 matches none of
// the statuses 0, 1 and 2 the tests expect.
struct SrmRun {
    int exitCode = -1;
    QString out, err;
};

SrmRun srm(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(BRINDLE_RESOURCE_DIR "/srm"), args);
    SrmRun r;
    if (!p.waitForFinished(120000))
        return r;
    // A crash counts as -1 too, because exitCode() means something only after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A file that can't be opened and an empty file both give an empty array, so compare only with
// text that isn't empty, as the tests here do.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct FlagCase {
    const char* flag;
    int passes; // including the final zero pass
};

// Carries nothing but the parameter; the type exists so that TEST_P and the instantiation below
// have a name to share.
class SrmFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(SrmFlags, WritesEveryPassAndRemovesTheFile)
{
    QTemporaryDir dir;
    // Eleven bytes repeated 300 times give 3300 bytes, less than one 4 MiB block.
    const QByteArray secret = QByteArray("top secret ").repeated(300);
    const QString file = TestEnv::writeFile(dir.filePath("secret.txt"), secret);

    const SrmRun r = srm({QString::fromLatin1(GetParam().flag), file});
    // Stops here on failure, since the pass counts and the missing file mean nothing after a
    // failed run.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(r.out.count(QStringLiteral(": pass ")), GetParam().passes) << r.out.toStdString();
    // Both %1 markers take the same number, so for -fEvrz this looks for "pass 4/4 (0x00)": the
    // last pass is the one with zeros.
    EXPECT_TRUE(r.out.contains(QStringLiteral("pass %1/%1 (0x00)").arg(GetParam().passes)));
    // The message must carry the path as it was given, not the name the file had when it was
    // unlinked.
    EXPECT_TRUE(r.out.contains(file + QStringLiteral(": removed")));
    // Only the file and its renamed self were ever in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The last argument names each instance. GoogleTest allows only letters, digits and underscores
// there, so flag + 1 skips the dash and "-fsvrz" becomes "fsvrz".
INSTANTIATE_TEST_SUITE_P(Srm, SrmFlags,
                         ::testing::Values(FlagCase{"-fsvrz", 2}, FlagCase{"-fEvrz", 4},
                                           FlagCase{"-fmvrz", 8}, FlagCase{"-fvrz", 36}),
                         [](const auto& info) { return std::string(info.param.flag + 1); });

TEST(Srm, UnlinksALinkAndLeavesItsTargetAlone)
{
    QTemporaryDir dir;
    const QString target = TestEnv::writeFile(dir.filePath("keep/target.txt"), "keep me");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(TestEnv::symlink(target, link));
    const SrmRun r = srm({"-fsvrz", link});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // isSymLink() looks at the link itself, whereas exists() would follow it to the target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    // Comparing the content also catches a target that was overwritten but not removed.
    EXPECT_EQ(read(target), "keep me");
}

TEST(Srm, ErasesAFolderWithoutFollowingLinksOutOfIt)
{
    QTemporaryDir dir;
    const QString outsideFile = TestEnv::writeFile(dir.filePath("outside/file.txt"), "outside");
    const QString tree = dir.filePath("tree");
    TestEnv::writeFile(tree + "/a.txt", "aaaa");
    TestEnv::writeFile(tree + "/sub/.hidden", "hidden");
    TestEnv::writeFile(tree + "/sub/empty", "");
    // The two links sit at different depths and have different kinds of target. Descending through
    // this one would reach outside/file.txt, and writing through the other would overwrite the
    // same file.
    ASSERT_TRUE(TestEnv::symlink(dir.filePath("outside"), tree + "/sub/to-folder"));
    ASSERT_TRUE(TestEnv::symlink(outsideFile, tree + "/to-file"));

    const SrmRun r = srm({"-fsvrz", tree});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(read(outsideFile), "outside");
    // The listing complements the content check: it would show a file that was renamed or added in
    // the outside folder.
    EXPECT_EQ(QDir(dir.filePath("outside")).entryList(QDir::Files), QStringList{"file.txt"});
}

TEST(Srm, LeavesDataThatANameOutsideSharesAndSaysSo)
{
    QTemporaryDir dir;
    const QByteArray secret = QByteArray("top secret ").repeated(300);
    const QString file = TestEnv::writeFile(dir.filePath("chosen/secret.txt"), secret);
    const QString other = dir.filePath("other-name");
    // Both names now lead to the same data, one inside the chosen folder and one outside.
    // Overwriting through the inner name would destroy what the outer one shows, so the name may
    // go but the bytes must stay.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    // Two names of one file, both given: its data is erased through the last of them.
    const QString both = TestEnv::writeFile(dir.filePath("chosen/both.txt"), secret);
    ASSERT_EQ(::link(QFile::encodeName(both).constData(),
                     QFile::encodeName(dir.filePath("chosen/both-again")).constData()),
              0);

    const SrmRun r = srm({"-fsvrz", dir.filePath("chosen")});
    // The folder is gone and the status is still 1, because some of the data it held lives on
    // under the outside name.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("chosen")));
    EXPECT_EQ(read(other), secret);
    EXPECT_TRUE(r.err.contains(file + ": other names use its data")) << r.err.toStdString();
    // Exactly one warning: both.txt and both-again also share data, but with no name outside the
    // chosen folder.
    EXPECT_EQ(r.err.count(QStringLiteral("other names use its data")), 1) << r.err.toStdString();
    // Matching only "pass 1/" counts overwritten files, not passes. secret.txt gets no pass and
    // the pair gets one run of passes between its two names, so the count is 1; a run for each
    // name would make it 2.
    EXPECT_EQ(r.out.count(QStringLiteral(": pass 1/")), 1)
        << "one overwrite, for the file whose names were all given";
}

TEST(Srm, ReachesAPathGivenRelativeToItsWorkingFolderWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QString outside = TestEnv::writeFile(dir.filePath("outside/f.txt"), "outside");
    TestEnv::writeFile(dir.filePath("work/real/f.txt"), "inside");
    ASSERT_TRUE(TestEnv::symlink(dir.filePath("outside"), dir.filePath("work/link")));
    // Starts the process itself because srm() leaves the working folder as the test's own, where
    // these relative paths would lead nowhere.
    auto run = [&](const QString& relative) {
        QProcess p;
        p.setWorkingDirectory(dir.filePath("work"));
        p.start(QStringLiteral(BRINDLE_RESOURCE_DIR "/srm"), {QStringLiteral("-fsvrz"), relative});
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    };
    // The link is in the middle of the path here, not at its end. Opening the path in the ordinary
    // way would pass through it to outside/f.txt.
    EXPECT_EQ(run(QStringLiteral("link/f.txt")), 1);
    EXPECT_EQ(read(outside), "outside");
    // The same form of path without a link succeeds, which shows that the refusal above came from
    // the link and not from the path being relative.
    EXPECT_EQ(run(QStringLiteral("real/f.txt")), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("work/real/f.txt")));
}

TEST(Srm, RefusesWhatItMustNotErase)
{
    // Only refusals that stay inside the temporary folder run the real executable; "/" and its
    // spellings are refused by the walk's pure checks, tested with it.
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    const QString inside = TestEnv::writeFile(folder + "/x", "x");
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Status 1 goes with a path that is refused or not found, status 2 with a command line that
    // makes no sense: s and E together, the letter q, or no path at all. The cases share one
    // folder, so an erasure in one of them shows in the final read.
    const QList<Case> cases = {
        {{"-fsvrz", folder + "/."}, 1},
        {{"-fsvrz", folder + "/../folder"}, 1},
        {{"-fsvrz", ""}, 1},
        {{"-fsvz", folder}, 1}, // a folder without -r
        {{"-fsvrz", dir.filePath("missing")}, 1},
        {{"-fsEvrz", inside}, 2},
        {{"-fqvrz", inside}, 2},
        {{"-fsvrz"}, 2},
    };
    for (const Case& c : cases) {
        const SrmRun r = srm(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        // A refusal must also give a reason on standard error; the status alone isn't enough.
        EXPECT_FALSE(r.err.isEmpty()) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(read(inside), "x");
}

// Progress on the descriptor SRM_PROGRESS_FD names: "pass P/N bytes B/T" from 0 to the file's size
// in every pass. A reader that is gone or a descriptor that is none changes nothing of the erase.
TEST(Srm, ReportsEachPassesBytesOnTheProgressDescriptorAndErasesWhateverTheReaderDoes)
{
    struct Case {
        const char* name;
        const char* fd;   // the value of SRM_PROGRESS_FD
        bool readerOpen;  // the test keeps reading the pipe
        bool expectLines; // the pipe gets the progress lines
    };
    // The child gets the pipe on descriptor 3 in all four cases. With "1" and "3x" an empty pipe
    // therefore means that the value was turned down, not that there was nothing to write to. "3x"
    // also checks that a leading digit isn't enough.
    const Case cases[] = {
        {"a pipe on descriptor 3", "3", true, true},
        {"the reader went away", "3", false, false},
        {"standard output is no progress descriptor", "1", true, false},
        {"not a number", "3x", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Three blocks of the eraser's 4 MiB per pass.
        const qint64 size = 9'000'000;
        const QString file = TestEnv::writeFile(dir.filePath("secret.bin"), QByteArray(size, 's'));
        int fds[2];
        // Close-on-exec keeps the original descriptors out of srm. Otherwise it would inherit the
        // read end as well, and a pipe whose reader is the writing process itself never reports a
        // lost reader.
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        // With no reader left, a write raises SIGPIPE, which ends a process by default. The erase
        // has to finish with status 0 all the same.
        if (!c.readerOpen)
            ::close(fds[0]);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SRM_PROGRESS_FD"), QString::fromLatin1(c.fd));
        p.setProcessEnvironment(env);
        const int writeEnd = fds[1];
        // Runs in the child between fork and exec, where only async-signal-safe calls such as
        // these two are allowed. dup2() gives a copy without close-on-exec, but dup2(3, 3) does
        // nothing and would leave the flag set, so a write end that already is 3 has its flag
        // cleared instead.
        p.setChildProcessModifier([writeEnd] {
            if (writeEnd == 3)
                ::fcntl(3, F_SETFD, 0);
            else
                ::dup2(writeEnd, 3);
        });
        p.start(QStringLiteral(BRINDLE_RESOURCE_DIR "/srm"), {QStringLiteral("-fsvrz"), file});
        ::close(fds[1]);
        QByteArray progress;
        if (c.readerOpen) {
            char buffer[4096];
            ssize_t n;
            // read() returns 0 only once all write ends are closed, which is why the parent closes
            // its own right after the start; otherwise this loop would hang. Draining the pipe
            // before waiting also keeps the child from blocking on a full one.
            while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
                progress.append(buffer, n);
            ::close(fds[0]);
        }
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        // The word " bytes " occurs only in progress lines, so this catches progress that strays
        // to standard output, above all in the case that names descriptor 1.
        EXPECT_FALSE(p.readAllStandardOutput().contains(" bytes "));
        if (!c.expectLines) {
            EXPECT_TRUE(progress.isEmpty()) << progress.toStdString();
            continue;
        }
        // Per pass: 0 first, then each block's end, the last one the whole file.
        QList<QList<qint64>> passes(2);
        for (const QByteArray& line : progress.split('\n')) {
            // The text ends in a newline, so split() gives an empty last piece.
            if (line.isEmpty())
                continue;
            int pass = 0, total = 0;
            long long done = 0, all = 0;
            ASSERT_EQ(std::sscanf(line.constData(), "pass %d/%d bytes %lld/%lld", &pass, &total, &done, &all),
                      4)
                << line.toStdString();
            ASSERT_EQ(total, 2);
            // Guards the index below: passes has two places and pass counts from 1.
            ASSERT_TRUE(pass == 1 || pass == 2);
            EXPECT_EQ(all, size);
            passes[pass - 1].append(done);
        }
        // With 9,000,000 bytes the expected steps are 0, 4194304, 8388608 and 9000000; the third
        // block holds only the remaining 611392 bytes. Comparing whole lists also checks the order
        // and rules out repeats.
        for (const QList<qint64>& pass : passes)
            EXPECT_EQ(pass, (QList<qint64>{0, 4 << 20, 8 << 20, size}));
    }
}

} // namespace
