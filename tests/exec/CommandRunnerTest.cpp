/*
 * Tests how command lines and argument lists are run with their output captured in a plist file of
 * the temporary folder. SetUp installs the fake platform first and then replaces its paths and
 * command lookup, so scripts written by fakeCommand are found before the system's tools. Two
 * outcomes are told apart throughout: a command that was tried gives the output path, even if it
 * failed, while a null or over-long one gives a null string and leaves the earlier file alone.
 */
#include "exec/CommandRunner.h"
#include "base/Log.h"
#include "base/PlistFile.h"
#include "exec/ExecCommand.h"
#include "platform/linux/LinuxPaths.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Only the temporary folder is replaced; the other paths are those of LinuxPaths.
class FixturePaths : public platform::LinuxPaths {
public:
    explicit FixturePaths(QString temp) : m_temp(std::move(temp)) {}
    QString tempPath() const override { return m_temp; }

private:
    QString m_temp;
};

// A missing file and an empty one both give an empty array, so tests that care about the
// difference write known content first.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A temporary folder of its own and a command path led by the fake commands the test writes.
class CommandRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::installPlatform();
        useTempFolder(m_dir.filePath("tmp"));
        // The fakes first; the system's own folders after them for the tools the fakes use.
        platform::current().setCommands(
            std::make_unique<platform::CommandPath>(QStringList{bin(), "/usr/bin", "/bin"}));
    }

    void useTempFolder(const QString& temp)
    {
        QDir().mkpath(temp);
        platform::current().setPaths(std::make_unique<FixturePaths>(temp));
    }
    QString bin() const { return m_dir.filePath("bin"); }
    QString fakeCommand(const QString& name, const QByteArray& body)
    {
        return TestEnv::writeScript(bin(), name, body);
    }
    QString marker() const { return m_dir.filePath("ran"); }

    QTemporaryDir m_dir;
};

TEST_F(CommandRunnerTest, EachVariantWritesItsOwnFileInTheTemporaryFolder)
{
    fakeCommand("diskutil", "echo \"out $*\"\n");
    // The two pointer types pick the const char* and the QStringList overload of the same function
    // name.
    const struct {
        QString (*line)(const char*);
        QString (*args)(const QStringList&, int);
        const char* fileName;
    } variants[] = {
        {AeraserExecCommand, AeraserExecCommand, "ReMoveTrashTemp.plist"},
        {eraserExecCommand, eraserExecCommand, "eraserVolumeTemp.plist"},
        {aepairExecCommand, aepairExecCommand, "ScourlineRepairTemp.plist"},
        {changeNameExecCommand, changeNameExecCommand, "ScourlineChangeNameTemp.plist"},
        {ExecCommand, ExecCommand, "RIVUrid.plist"},
    };
    const QString temp = platform::current().paths().tempPath();
    for (const auto& v : variants) {
        SCOPED_TRACE(v.fileName);
        const QString expected = QDir(temp).filePath(v.fileName);
        EXPECT_EQ(v.line("diskutil list -plist"), expected);
        EXPECT_EQ(readAll(expected), "out list -plist\n");
        // The second run must replace the first one's output: the file holds just "out info -plist
        // disk0", with nothing appended.
        EXPECT_EQ(v.args({"diskutil", "info", "-plist", "disk0"}, 128), expected);
        EXPECT_EQ(readAll(expected), "out info -plist disk0\n");
    }
}

TEST_F(CommandRunnerTest, ANullCommandRunsNothingAndLeavesTheLastOutput)
{
    fakeCommand("diskutil", "touch '" + marker().toUtf8() + "'\n");
    const QString output = exec::CommandRunner::outputPath("RIVUrid.plist");
    // Known content in the file shows that it isn't even emptied when there is no command.
    TestEnv::writeFile(output, "previous");
    EXPECT_TRUE(ExecCommand(nullptr).isNull());
    EXPECT_TRUE(ExecCommand(QStringList{}).isNull());
    EXPECT_EQ(readAll(output), "previous");
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(CommandRunnerTest, ThePathComesBackWhateverTheCommandDid)
{
    fakeCommand("quiet", "exit 3\n");
    const struct {
        const char* line;
        QStringList argv;
    } cases[] = {
        {"quiet", {"quiet", "--flag"}},           // writes nothing and fails
        {"missing-command", {"missing-command"}}, // not found at all
    };
    const QString output = exec::CommandRunner::outputPath("eraserVolumeTemp.plist");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Stale content has to be gone even when the command fails or doesn't exist, or the caller
        // would parse the previous run's list as the new answer.
        TestEnv::writeFile(output, "<plist>from the last run</plist>");
        EXPECT_EQ(eraserExecCommand(c.line), output);
        EXPECT_TRUE(readAll(output).isEmpty());
        TestEnv::writeFile(output, "<plist>from the last run</plist>");
        EXPECT_EQ(eraserExecCommand(c.argv, 64), output);
        EXPECT_TRUE(readAll(output).isEmpty());
        EXPECT_TRUE(PlistFile::readDictionary(output).isEmpty());
    }
}

TEST_F(CommandRunnerTest, OutsideValuesReachTheCommandAsSingleLiteralArguments)
{
    // Prints each argument ended by a NUL byte, and leaves a marker if anything got expanded.
    fakeCommand("diskutil", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done\n");
    fakeCommand("touch-marker", "touch '" + marker().toUtf8() + "'\n");
    // The name mixes quotes, a variable, both forms of command substitution, a line break and a
    // semicolon, which a shell would act on if they weren't quoted. The fake separates with NUL
    // because an argument can't contain one, while this name does contain a newline.
    const QString name =
        QString::fromUtf8("My \"Disk\" $HOME `touch-marker` $(touch-marker) 'q'\n卷 ; rm -rf x");
    const QString output = changeNameExecCommand({"diskutil", "rename", "disk2s1", name}, 0);
    ASSERT_FALSE(output.isNull());
    const QList<QByteArray> args = readAll(output).split('\0');
    ASSERT_EQ(args.size(), 4); // three arguments and what follows the last NUL
    EXPECT_EQ(args[0], "rename");
    EXPECT_EQ(args[1], "disk2s1");
    EXPECT_EQ(QString::fromUtf8(args[2]), name);
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(CommandRunnerTest, OverLongCommandsAreRefusedNeverCutShort)
{
    fakeCommand("diskutil", "touch '" + marker().toUtf8() + "'\n");
    const QString output = exec::CommandRunner::outputPath("eraserVolumeTemp.plist");
    // Limits count UTF-8 bytes, not characters. The volume is 9 + 60 * 3 = 189 bytes but 69
    // characters, so the eraseVolume line has 27 + 189 + 6 = 222 bytes and is refused at 128,
    // although its 102 characters would fit.
    const QString volume = "/Volumes/" + QString(60, QChar(u'名'));
    const QByteArray longLine = "diskutil list " + QByteArray(2100, 'x');
    const struct {
        const char* what;
        std::function<QString()> run;
    } cases[] = {
        {"64-byte buffer",
         [&] {
             return eraserExecCommand({"diskutil", "mount", volume}, 64);
         }},
        {"128-byte buffer",
         [&] {
             return eraserExecCommand({"diskutil", "eraseVolume", "ExFAT", volume, "disk3"}, 128);
         }},
        {"shell line, vector",
         [&] {
             return eraserExecCommand({"diskutil", "mount", QString(2100, 'v')}, 0);
         }},
        {"shell line",
         [&] {
             return eraserExecCommand(longLine.constData());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This content must survive, since a refusal has to come before the output file is
        // touched.
        TestEnv::writeFile(output, "previous");
        Log::Capture log;
        EXPECT_TRUE(c.run().isNull());
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().value(0).startsWith("command line too long"));
        EXPECT_EQ(readAll(output), "previous");
    }
    EXPECT_FALSE(QFile::exists(marker()));

    // Just inside the buffer: runs.
    const QStringList fits{"diskutil", "mount", "/Volumes/" + QString(64 - 25, 'a')}; // 63 bytes
    // The text before the letters takes 24 bytes and 39 letters follow, which gives 63, one below
    // the limit of 64. The check catches a change of wording that would move the case off the
    // edge.
    ASSERT_EQ(fits.join(' ').toUtf8().size(), 63);
    EXPECT_EQ(eraserExecCommand(fits, 64), output);
    EXPECT_TRUE(QFile::exists(marker()));
}

TEST_F(CommandRunnerTest, TheListingLeavesAReadablePropertyListInATemporaryFolderWithBlanks)
{
    // With blanks and single quotes in the folder name, the output lands in the right file only if
    // the path is quoted correctly wherever a shell sees it.
    useTempFolder(m_dir.filePath("my tmp 'dir'"));
    // The fake answers only these exact arguments, and the quoted 'EOF' makes cat print the XML
    // unexpanded.
    fakeCommand("diskutil", "[ \"$*\" = 'list -plist' ] || exit 1\n"
                            "cat <<'EOF'\n"
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<plist version=\"1.0\"><dict><key>AllDisks</key><array><string>disk0</string>"
                            "</array></dict></plist>\n"
                            "EOF\n");
    const QString output = ExecCommand("diskutil list -plist");
    EXPECT_EQ(output, m_dir.filePath("my tmp 'dir'/RIVUrid.plist"));
    const QVariantMap listing = PlistFile::readDictionary(output);
    EXPECT_EQ(listing.value("AllDisks").toList(), QVariantList{"disk0"});
}

} // namespace
