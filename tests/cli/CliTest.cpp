// The command line's shared rules: arguments as exact bytes, global options, NUL-separated output.
// Commands are run as a user would run them, with arguments handed over as raw bytes.

#include "cli/CliArguments.h"
#include "cli/JsonWriter.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs brindle with these exact argument bytes.
CliRun brindle(const QList<QByteArray>& args, const QList<QByteArray>& extraEnvironment = {})
{
    return runProgram(BRINDLE_CLI, args, extraEnvironment);
}

// A file whose name is any bytes (QFile cannot name every one).
void writeBytesNamed(const QByteArray& path, int size)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    // Sets the length without writing any data, so the sizes the tests expect are file lengths and
    // not allocated blocks.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// cliDecode() must keep invalid bytes distinguishable inside a QString, so that cliBytes() can
// give back the exact argument.
TEST(CliArguments, EveryByteSurvivesTheRoundTrip)
{
    // Among the invalid cases are a lead byte without its continuation (c3 28), a sequence cut
    // short (e2 82), an encoded surrogate (ed a0 80), an overlong slash (c0 af) and a value past
    // U+10FFFF (f4 90 80 80). The literal a\xfe is split from b because b would be read as another
    // hex digit.
    for (const QByteArray& bytes : QList<QByteArray>{
             "plain", "中文名", "\xff",
             "a\xfe"
             "b",
             "\xc3", "\xc3\x28", "\xe2\x82", "\xed\xa0\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80\xff",
             "\xc0\xaf", "\xf8\x88\x80\x80\x80", "line\nbreak", "\xf4\x90\x80\x80"}) {
        const QString text = cliDecode(bytes);
        EXPECT_EQ(cliBytes(text), bytes) << bytes.toHex().constData();
    }
    EXPECT_EQ(cliDecode("中文名"), QStringLiteral("中文名")) << "valid UTF-8 is plain text";
    // Starts at 1 because a NUL ends a program argument and cannot be part of one.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(cliBytes(cliDecode(all)), all);
}

TEST(CliArguments, AbsolutePathsAreCleanedAsBytes)
{
    const QByteArray cwd = QFile::encodeName(QDir::currentPath());
    struct Case {
        QByteArray argument, expected;
    };
    // Cleaning works on the text alone, so none of these paths has to exist: /a/b/../c loses b and
    // becomes /a/c, a .. at the root stays at the root, and a relative argument gets the current
    // folder in front.
    for (const Case& c : QList<Case>{{"/a//b/./c/", "/a/b/c"},
                                     {"/a/b/../c", "/a/c"},
                                     {"/..", "/"},
                                     {"/", "/"},
                                     {"/x\xff/y", "/x\xff/y"},
                                     {"rel\xfe", cwd + "/rel\xfe"},
                                     {".", cwd}})
        EXPECT_EQ(cliAbsolutePath(cliDecode(c.argument)), c.expected) << c.argument.constData();
}

// Valid UTF-8 goes out as it is; JSON's own characters and controls are escaped; every byte of an
// invalid sequence (stray, cut short, overlong, an encoded surrogate) becomes \udcXX.
TEST(JsonWriter, StringsAreEscapedLosslessly)
{
    const struct {
        QByteArray raw;
        QByteArray written;
    } cases[] = {
        {"plain name.txt", R"("plain name.txt")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\n\r\t", R"("\n\r\t")"},
        {QByteArray("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"\xe5\x90\x8d \xf0\x9f\x98\x80", "\"\xe5\x90\x8d \xf0\x9f\x98\x80\""},
        {"\xff", R"("\udcff")"},
        {"x\xe5\x90", R"("x\udce5\udc90")"},
        {"\xc0\xaf", R"("\udcc0\udcaf")"},
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonWriter::quote(c.raw), c.written) << c.raw.toHex().constData();
        // In a document too, after other members.
        JsonWriter doc(false);
        // The same value is written twice, once as the first member and once after a comma, to
        // show that the escaping does not depend on the position.
        doc.beginObject().key("n").value(c.raw).key("k").value(c.raw).endObject();
        EXPECT_EQ(doc.data(), "{\"n\":" + c.written + ",\"k\":" + c.written + "}");
    }
}

TEST(CliCommands, AFolderWhoseNameIsNotUtf8IsReachedAndPrintedExactly)
{
    QTemporaryDir dir;
    // Neither \xe9 before a space nor \xff is valid UTF-8, which is why the folder is made and
    // removed with system calls on raw bytes.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xe9 \xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    writeBytesNamed(folder + "/f", 1234);
    const CliRun run = brindle({"sizes", folder});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // The folder's total is the first line. Units are decimal: 1234 / 1000 = 1.234, printed as
    // 1.23 KB.
    EXPECT_TRUE(run.out.startsWith("1.23 KB  1234 bytes  " + folder + "\n")) << run.out.constData();
    EXPECT_TRUE(run.out.contains(folder + "/f\n"));
    ::unlink((folder + "/f").constData());
    ::rmdir(folder.constData());
}

TEST(CliCommands, BadGlobalOptionsAndThreadCountsAreRefusedClearly)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    struct Case {
        QList<QByteArray> args;
        QByteArray message;
    };
    // Both spellings of an empty --sysroot have to be caught. 2147483647 still fits a 32-bit int,
    // so it is the upper limit of 256 that refuses it; 0 falls below the lower one.
    for (const Case& c : QList<Case>{
             {{"--sysroot=", "sizes", folder}, "--sysroot: empty value"},
             {{"--sysroot", "", "sizes", folder}, "--sysroot: empty value"},
             {{"--platform=", "sizes", folder}, "--platform: empty value"},
             {{"sizes", folder, "--threads", "2147483647"},
              "--threads: expected a whole number from 1 to 256"},
             {{"sizes", folder, "--threads", "0"}, "--threads: expected a whole number from 1 to 256"},
             {{"sizes", folder, "--json", "-0"}, "--json and -0 exclude each other"},
             {{"junk", "--json", "--null"}, "--json and -0 exclude each other"}}) {
        const CliRun run = brindle(c.args);
        // A refused command line exits with 2, explains itself on stderr and leaves stdout empty,
        // so a program reading the output gets no partial result.
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').constData();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        EXPECT_TRUE(run.err.contains("usage: brindle")) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(CliCommands, NulSeparatedOutputKeepsNamesWithNewlinesApart)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // A macOS system root with two application caches for user "tester".
    const QByteArray caches = root + "/Users/tester/Library/Caches";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(caches)));
    writeBytesNamed(caches + "/two\nlines", 300);
    writeBytesNamed(caches + "/odd\xff", 200);
    // Lies outside the caches folder and serves the sizes run below.
    writeBytesNamed(root + "/sizes-only\nname", 100);

    // USER=tester points the command at Users/tester under the given root.
    const CliRun junk = brindle({"--platform", "macos", "--sysroot", root, "junk", "-0"}, {"USER=tester"});
    ASSERT_EQ(junk.exitCode, 0) << junk.err.constData();
    EXPECT_EQ(junk.out.count('\n'), 1) << "the one inside the name";
    // A NUL ends each record rather than standing between two, so split() yields one empty piece
    // after the last record.
    const QList<QByteArray> junkRecords = junk.out.split('\0');
    EXPECT_TRUE(junkRecords.last().isEmpty()) << "every record ends in a NUL";
    int found = 0;
    // Each comparison adds 0 or 1, so a total of 2 means both odd names came out whole, one per
    // record.
    for (const QByteArray& record : junkRecords)
        found += record.endsWith("  " + caches + "/two\nlines") + record.endsWith("  " + caches + "/odd\xff");
    EXPECT_EQ(found, 2) << junk.out.constData();

    const CliRun sizes = brindle({"sizes", "--null", root});
    ASSERT_EQ(sizes.exitCode, 0) << sizes.err.constData();
    const QList<QByteArray> sizeRecords = sizes.out.split('\0');
    ASSERT_EQ(sizeRecords.size(), 4) << sizes.out.constData(); // total, two entries, the end
    EXPECT_TRUE(sizeRecords[0].endsWith(" bytes  " + root));
    // Only the direct entries of the root are listed: the two cache files count within Users/,
    // which is marked as a folder by its trailing slash.
    EXPECT_TRUE(sizeRecords[1].endsWith("  " + root + "/Users/"));
    EXPECT_TRUE(sizeRecords[2].endsWith("  " + root + "/sizes-only\nname"));
    EXPECT_TRUE(sizeRecords[3].isEmpty());
    ::unlink((caches + "/odd\xff").constData());
}

} // namespace
