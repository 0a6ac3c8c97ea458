// The srm executable as the shredder runs it: flags, hard links, links, folders, refusals.

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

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
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct FlagCase {
    const char* flag;
    int passes; // including the final zero pass
};

class SrmFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(SrmFlags, OverwritesThroughEveryNameAndRemovesTheFile)
{
    QTemporaryDir dir;
    const QByteArray secret = QByteArray("top secret ").repeated(300);
    const QString file = TestEnv::writeFile(dir.filePath("secret.txt"), secret);
    const QString other = dir.filePath("other-name");
    ASSERT_TRUE(::link(QFile::encodeName(file), QFile::encodeName(other)) == 0);

    const SrmRun r = srm({QString::fromLatin1(GetParam().flag), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    // The second name still reaches the data: zeros over the whole old length.
    EXPECT_EQ(read(other), QByteArray(secret.size(), '\0'));
    EXPECT_EQ(r.out.count(QStringLiteral(": pass ")), GetParam().passes) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("pass %1/%1 (0x00)").arg(GetParam().passes)));
    EXPECT_TRUE(r.out.contains(file + QStringLiteral(": removed")));
    // Only the file and its renamed self were ever in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"other-name"});
}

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
    EXPECT_FALSE(QFileInfo(link).isSymLink());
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
    ASSERT_TRUE(TestEnv::symlink(dir.filePath("outside"), tree + "/sub/to-folder"));
    ASSERT_TRUE(TestEnv::symlink(outsideFile, tree + "/to-file"));

    const SrmRun r = srm({"-fsvrz", tree});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(read(outsideFile), "outside");
    EXPECT_EQ(QDir(dir.filePath("outside")).entryList(QDir::Files), QStringList{"file.txt"});
}

TEST(Srm, RefusesWhatItMustNotErase)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    const QString inside = TestEnv::writeFile(folder + "/x", "x");
    struct Case {
        QStringList args;
        int exitCode;
    };
    const QList<Case> cases = {
        {{"-fsvrz", "/"}, 1},
        {{"-fsvrz", "//"}, 1},
        {{"-fsvrz", "/tmp/.."}, 1},
        {{"-fsvrz", folder + "/."}, 1},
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
        EXPECT_FALSE(r.err.isEmpty()) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(read(inside), "x");
}

} // namespace
