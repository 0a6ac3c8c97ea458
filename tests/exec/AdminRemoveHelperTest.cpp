// The privileged removal helper, run directly as a child process against a fixture folder.

#include "platform/linux/AdminRemoveProtocol.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

class AdminRemoveHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_helper.setProgram(QDir(BRINDLE_RESOURCE_DIR).filePath(platform::adminremove::kHelperName));
        m_helper.setWorkingDirectory(m_dir.path()); // relative paths would land here
        m_helper.start();
        ASSERT_TRUE(m_helper.waitForStarted());
        ASSERT_EQ(readLine(), "ready");
    }
    void TearDown() override
    {
        m_helper.closeWriteChannel();
        EXPECT_TRUE(m_helper.waitForFinished());
        EXPECT_EQ(m_helper.exitCode(), 0);
    }

    QByteArray readLine()
    {
        while (!m_helper.canReadLine()) {
            if (!m_helper.waitForReadyRead(30000))
                return "(no answer)";
        }
        return m_helper.readLine().chopped(1);
    }
    QByteArray remove(const QByteArray& path)
    {
        m_helper.write(path + '\0');
        return readLine();
    }
    QString at(const QString& relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    QProcess m_helper;
};

// "/" and other paths outside the temporary folder are refused by a pure function (tests/safety);
// the real helper only ever sees refusals that would stay inside the temporary folder.
TEST_F(AdminRemoveHelperTest, RefusesPathsItMustNotTouch)
{
    const QString keep = TestEnv::writeFile(at("keep/file"), "x");
    const QByteArray refused[] = {"keep/file", "keep", QFile::encodeName(at("keep/../keep")),
                                  QFile::encodeName(at("keep/./file")),
                                  QFile::encodeName(at("keep/file/.."))};
    for (const QByteArray& path : refused) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(remove(path).startsWith("fail ")) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(keep));
}

TEST_F(AdminRemoveHelperTest, RemovesLinksNotTheirTargets)
{
    const QString target = TestEnv::writeFile(at("target/precious"), "x");
    TestEnv::symlink(at("target"), at("chosen/inner-link"));
    TestEnv::writeFile(at("chosen/sub/file"), "x");
    TestEnv::symlink(at("target"), at("top-link"));

    EXPECT_EQ(remove(QFile::encodeName(at("top-link"))), "ok");
    EXPECT_EQ(remove(QFile::encodeName(at("chosen"))), "ok");
    EXPECT_FALSE(QFileInfo(at("top-link")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(at("chosen")));
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(AdminRemoveHelperTest, RemovesAnyNameExactlyAndAnswersEachPath)
{
    QString deep = at("");
    for (int level = 0; level < 14; ++level)
        deep += QString::fromUtf8("系统缓存文件夹%1/").arg(level);
    TestEnv::writeFile(deep + QString::fromUtf8("日志.log"), "x");
    const QByteArray odd = QFile::encodeName(at("")) + "new\nline \xff\xfe";
    const int fd = open(odd.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    const QByteArray deepPath = QFile::encodeName(deep + QString::fromUtf8("日志.log"));
    ASSERT_GT(deepPath.size(), 300);

    EXPECT_EQ(remove(deepPath), "ok");
    EXPECT_EQ(remove(odd), "ok");
    EXPECT_EQ(remove(QFile::encodeName(at("never/existed"))), "ok"); // like rm -rf
    TestEnv::writeFile(at("a-file"), "x");
    EXPECT_TRUE(
        remove(QFile::encodeName(at("a-file")) + "/below").startsWith("fail ")); // reported, not hidden
    EXPECT_FALSE(QFile::exists(QFile::decodeName(deepPath)));
    EXPECT_NE(access(odd.constData(), F_OK), 0);
}

// The dup finder's and junk cleaner's rights stage: the item is reached from the folder the user
// chose in, so its folder swapped for a link is refused rather than followed.
TEST_F(AdminRemoveHelperTest, AnItemBelowALocationIsReachedWithoutFollowingLinks)
{
    const QString victim = TestEnv::writeFile(at("outside/file.txt"), "keep");
    TestEnv::writeFile(at("searched/found/file.txt"), "copy");
    TestEnv::symlink(at("outside"), at("searched/swapped"));
    auto below = [&](const QString& location, const QString& item) {
        m_helper.write(QByteArray(platform::adminremove::kBelowRequest) + '\0' + QFile::encodeName(location) +
                       '\0' + QFile::encodeName(item) + '\0');
        return readLine();
    };

    EXPECT_TRUE(below(at("searched"), at("searched/swapped/file.txt")).startsWith("fail "));
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(below(at("searched"), at("elsewhere/file.txt")).startsWith("fail "));
    EXPECT_EQ(below(at("searched"), at("searched/found/file.txt")), "ok");
    EXPECT_FALSE(QFile::exists(at("searched/found/file.txt")));
    EXPECT_EQ(remove(QFile::encodeName(at("searched/found"))), "ok"); // plain requests still follow
}

} // namespace
