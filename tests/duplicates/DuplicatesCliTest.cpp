// The duplicates command as scripts use it: plain groups, NUL-separated groups, JSON, exit
// statuses, folder arguments as exact bytes.

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct CliRun {
    int status = -1;
    QByteArray out, err;
};

// Callers pass only what follows the subcommand. env is the child's whole environment, not an
// addition to it, so changes should start from a copy of the system's.
CliRun brindle(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_CLI), QStringList{"duplicates"} + args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Removes what a text path cannot name (QTemporaryDir removes by text paths) when it goes.
struct RemoveByBytes {
    // Files go before folders because rmdir() takes only empty ones; a nested folder has to be
    // listed before its parent.
    QList<QByteArray> files, folders;
    ~RemoveByBytes()
    {
        for (const QByteArray& f : files)
            ::unlink(f.constData());
        for (const QByteArray& f : folders)
            ::rmdir(f.constData());
    }
};

} // namespace

TEST(DuplicatesCommand, PlainTextListsEachGroupWithAnEmptyLineBetween)
{
    QTemporaryDir dir;
    TestEnv::writeFile(dir.path() + "/a/one", "same");
    TestEnv::writeFile(dir.path() + "/b/two", "same");
    // The two f files are equal as well, but they are reported through their bundles and not as a
    // file group of their own.
    TestEnv::writeFile(dir.path() + "/x.app/Contents/f", "bundle");
    TestEnv::writeFile(dir.path() + "/y/x.app/Contents/f", "bundle");
    TestEnv::writeFile(dir.path() + "/.h/three", "same"); // hidden: searched unless --no-hidden

    // Without the option, three would join one and two and add a line to the file group.
    const CliRun r = brindle({"--no-hidden", dir.path()});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    const QList<QByteArray> blocks = r.out.split('\n');
    // bundle group (2 lines), empty line, file group (2 lines), final newline
    ASSERT_EQ(blocks.size(), 6) << r.out.constData();
    EXPECT_TRUE(blocks[0].endsWith("x.app") && blocks[1].endsWith("x.app"));
    EXPECT_EQ(blocks[2], "");
    EXPECT_TRUE(blocks[3].startsWith(QFile::encodeName(dir.path())));
}

TEST(DuplicatesCommand, HiddenFilesAreSearchedByDefaultAsOnTheScreen)
{
    QTemporaryDir dir;
    TestEnv::writeFile(dir.path() + "/one", "same");
    TestEnv::writeFile(dir.path() + "/.config/two", "same");
    TestEnv::writeFile(dir.path() + "/.three", "same");
    // --hidden only states the default, so both calls must give the same result.
    for (const QStringList& args : {QStringList{dir.path()}, QStringList{"--hidden", dir.path()}}) {
        const CliRun r = brindle(args);
        EXPECT_EQ(r.status, 0) << r.err.constData();
        // One group of three paths, each with its newline, and no empty line after the last group.
        EXPECT_EQ(r.out.count('\n'), 3) << r.out.constData();
        EXPECT_TRUE(r.out.contains("/.config/two\n"));
    }
    EXPECT_EQ(brindle({"--no-hidden", dir.path()}).status, 1); // one visible copy: no group
}

TEST(DuplicatesCommand, NullSeparatedOutputTellsNamesWithNewlinesApart)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    // In plain text this path would print as two lines, the first of which looks exactly like the
    // path of its twin.
    TestEnv::writeFile(base + "/x\ny", "first twin");
    TestEnv::writeFile(base + "/x", "first twin");
    TestEnv::writeFile(base + "/p", "second");
    TestEnv::writeFile(base + "/q", "second");
    for (const char* flag : {"-0", "--null"}) {
        const CliRun r = brindle({flag, base});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        EXPECT_EQ(r.out.count('\n'), 1); // the one inside "x\ny"
        QList<QByteArray> records = r.out.split('\0');
        ASSERT_EQ(records.size(), 6) << r.out.constData(); // 2 paths, empty record, 2 paths, end
        EXPECT_EQ(records[2], "");
        EXPECT_EQ(records[5], "");
        const QByteArray b = QFile::encodeName(base);
        // The order of the groups depends on the walk, so the paths are compared as a set. The two
        // empty records fall together into one, which leaves five entries.
        QSet<QByteArray> paths(records.begin(), records.end());
        EXPECT_EQ(paths, (QSet<QByteArray>{b + "/x\ny", b + "/x", b + "/p", b + "/q", ""}));
    }
    // The two output formats exclude each other, which counts as a usage error.
    EXPECT_EQ(brindle({"-0", "--json", base}).status, 2);
}

TEST(DuplicatesCommand, AFolderArgumentThatIsNotUtf8IsReachedByItsExactBytes)
{
    QTemporaryDir dir;
    // The byte 0xFF never occurs in valid UTF-8, so decoding the name to text puts U+FFFD in its
    // place. A path that went through text would then lead to the lookalike folder, which has a
    // pair of its own to make such a mix-up visible in the output.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/bad\xff";
    const QByteArray lookalike = QFile::encodeName(dir.path()) + "/bad\xef\xbf\xbd"; // U+FFFD in UTF-8
    // Declared after dir, so it runs first and leaves QTemporaryDir nothing that a text path
    // cannot name.
    const RemoveByBytes cleanup{{folder + "/one", folder + "/two"}, {folder}};
    for (const QByteArray& f : {folder, lookalike})
        ASSERT_EQ(::mkdir(f.constData(), 0755), 0);
    for (const char* name : {"/one", "/two"}) {
        FILE* out = std::fopen((folder + name).constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("twin", out);
        std::fclose(out);
    }
    TestEnv::writeFile(QFile::decodeName(lookalike) + "/a", "other");
    TestEnv::writeFile(QFile::decodeName(lookalike) + "/b", "other");

    // The shell hands the byte 0xFF over as it is (a QProcess argument is text).
    QProcess p;
    // After the script, sh takes the next arguments as $0, the program, and $1, the temporary
    // folder. printf turns \377, octal for 255, into the raw byte. exec replaces the shell, so the
    // exit code read below is the command's own.
    p.start("sh", {"-c", R"sh(exec "$0" duplicates "$(printf '%s/bad\377' "$1")")sh",
                   QStringLiteral(BRINDLE_CLI), dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_EQ(out.count('\n'), 2) << out.constData();
    EXPECT_TRUE(out.contains(folder + "/one\n") && out.contains(folder + "/two\n")) << out.constData();
    EXPECT_FALSE(out.contains(lookalike));
}

TEST(DuplicatesCommand, JsonKeepsEveryByteOfANameAndExitStatusesFollowTheResult)
{
    QTemporaryDir dir;
    const QByteArray odd = QFile::encodeName(dir.path()) + "/bad\xff name";
    const RemoveByBytes cleanup{{odd}, {}};
    for (const QByteArray& path : {odd, QFile::encodeName(dir.path()) + "/plain"}) {
        FILE* out = std::fopen(path.constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("twin", out);
        std::fclose(out);
    }
    const CliRun r = brindle({"--json", dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    const QJsonArray groups = doc.value("groups").toArray();
    ASSERT_EQ(groups.size(), 1);
    const QJsonObject g = groups[0].toObject();
    EXPECT_EQ(g.value("kind").toString(), "file");
    // The size covers both copies: 2 * 4 bytes of "twin".
    EXPECT_EQ(g.value("bytes").toInteger(), 8);
    EXPECT_EQ(g.value("paths").toArray().size(), 2);
    // The byte 0xFF is written as the lone surrogate 0xDC00 + 0xFF = 0xDCFF, from which the byte
    // can be had back. The raw output is checked, so the JSON parser's handling of surrogates
    // plays no part.
    EXPECT_TRUE(r.out.contains("bad\\udcff name")) << r.out.constData();

    QTemporaryDir none;
    TestEnv::writeFile(none.path() + "/only", "x");
    // Status 1 means that the search ran and found no group; 2 stands for a missing folder, an
    // unknown option or no folder at all.
    EXPECT_EQ(brindle({none.path()}).status, 1);
    EXPECT_EQ(brindle({none.path() + "/missing"}).status, 2);
    EXPECT_EQ(brindle({"--nope", none.path()}).status, 2);
    EXPECT_EQ(brindle({}).status, 2);
}

// In disk usage a group frees the blocks of its copies, except a copy whose file keeps another name
// (here outside the searched folder): removing it frees nothing.
TEST(DuplicatesCommand, DiskUsageCountsACopyWithAnotherNameAsFreeingNothing)
{
    QTemporaryDir dir;
    const QByteArray content(10000, 'c');
    const QString one = TestEnv::writeFile(dir.path() + "/s/a/one", content);
    const QString two = TestEnv::writeFile(dir.path() + "/s/b/two", content);
    const QString three = TestEnv::writeFile(dir.path() + "/s/c/three", content);
    // The second name lies outside /s, so the search does not meet it, yet it keeps the blocks of
    // three in use.
    ASSERT_TRUE(TestEnv::hardLink(three, dir.path() + "/outside/kept"));
    // By size all three copies count, 3 * 10000 = 30000. By disk usage only one and two do, and
    // their blocks are measured because they depend on the file system.
    struct Case {
        QStringList options;
        quint64 bytes;
    } cases[] = {
        {{}, 3 * 10000},
        {{"--disk-usage"}, TestEnv::diskBytes(one) + TestEnv::diskBytes(two)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CliRun r = brindle(QStringList{dir.path() + "/s", "--json"} + c.options);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QJsonArray groups = QJsonDocument::fromJson(r.out).object()["groups"].toArray();
        ASSERT_EQ(groups.size(), 1) << r.out.constData();
        const QJsonObject g = groups[0].toObject();
        EXPECT_EQ(g["paths"].toArray().size(), 3);
        EXPECT_EQ(quint64(g["bytes"].toInteger()), c.bytes);
    }
}

TEST(DuplicatesCommand, KeepLinkAndDeleteAreDryRunsUntilYes)
{
    QTemporaryDir dir;
    const QString older = TestEnv::writeFile(dir.path() + "/a/one", "same bytes");
    const QString newer = TestEnv::writeFile(dir.path() + "/b/two", "same bytes");
    // The first entry is the access time, the second the modification time. 1000 seconds after the
    // epoch makes this file clearly the older one without any waiting.
    const struct timespec oldTime[2] = {{0, 0}, {1000, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(older).constData(), oldTime, 0);
    // Equal inode numbers show that two names on one file system are the same file, which equal
    // content alone would not.
    auto inode = [](const QString& p) {
        struct stat st {};
        ::lstat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    };
    const ino_t olderInode = inode(older);

    // Usage errors, in order: linking, then deleting, without a rule for what to keep; --yes
    // without an action; an unknown rule; an unknown kind of link; two actions at once.
    for (const QStringList& bad : {QStringList{"--link", "hard"}, QStringList{"--delete"}, QStringList{"--yes"},
                                   QStringList{"--keep", "largest"}, QStringList{"--keep", "newest", "--link", "soft"},
                                   QStringList{"--keep", "newest", "--link", "hard", "--delete"}})
        EXPECT_EQ(brindle(bad + QStringList{dir.path()}).status, 2) << bad.join(' ').toStdString();

    const CliRun plan = brindle({"--keep", "newest", "--link", "hard", dir.path()});
    EXPECT_EQ(plan.status, 0) << plan.err.constData();
    // Each line is a verb, a tab and the path, the kept file first. The plan says "link" where the
    // finished run below says "replaced".
    EXPECT_EQ(plan.out, "keep\t" + QFile::encodeName(newer) + "\nlink\t" + QFile::encodeName(older) + "\n");
    EXPECT_TRUE(plan.err.startsWith("dry run:")) << plan.err.constData();
    // The unchanged inode shows that the plan touched nothing.
    EXPECT_EQ(inode(older), olderInode);

    const CliRun done = brindle({"--keep", "newest", "--link", "hard", "--yes", dir.path()});
    EXPECT_EQ(done.status, 0) << done.err.constData();
    EXPECT_EQ(done.out, "keep\t" + QFile::encodeName(newer) + "\nreplaced\t" + QFile::encodeName(older) + "\n");
    EXPECT_EQ(inode(older), inode(newer));

    // Removal, with the results as JSON; a copy that cannot be linked makes the status 1.
    QTemporaryDir other;
    // Both files are named x with equal bytes, so only the folder given to "in:" decides which one
    // stays.
    const QString keep = TestEnv::writeFile(other.path() + "/keep/x", "twin");
    const QString gone = TestEnv::writeFile(other.path() + "/x", "twin");
    const CliRun removed =
        brindle({"--keep", "in:" + other.path() + "/keep", "--delete", "--yes", "--json", other.path()});
    EXPECT_EQ(removed.status, 0) << removed.err.constData();
    const QJsonObject doc = QJsonDocument::fromJson(removed.out).object();
    EXPECT_EQ(doc.value("action").toString(), "delete");
    EXPECT_FALSE(doc.value("dryRun").toBool());
    const QJsonObject group = doc.value("groups").toArray().at(0).toObject();
    EXPECT_EQ(group.value("keep").toString(), keep);
    const QJsonObject copy = group.value("copies").toArray().at(0).toObject();
    EXPECT_EQ(copy.value("path").toString(), gone);
    EXPECT_EQ(copy.value("result").toString(), "removed");
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_TRUE(QFile::exists(keep));

    // The deletion left keep/x alone, so this file makes a new pair with it. "/keep/x" has 7
    // characters and "/private" 8, so the rule "shortest" keeps the former and private is the copy
    // to be linked.
    const QString mine = TestEnv::writeFile(other.path() + "/private", "twin");
    ::chmod(QFile::encodeName(mine).constData(), 0600);
    ::chmod(QFile::encodeName(keep).constData(), 0644);
    // Hard links share one inode and with it one owner and mode. Linking would turn the 0600 file
    // into a 0644 one, so the copy is refused and the status is 1.
    const CliRun refused = brindle({"--keep", "shortest", "--link", "hard", "--yes", other.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.contains("refused\t" + QFile::encodeName(mine) + "\towner or permissions"))
        << refused.out.constData();
}

// A file that cannot be opened reads as empty, which fails the comparisons made with the result.
static QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --trash moves the copies that are not kept into the trash of their file system, with their
// records; the trash keeps the bytes, so nothing counts as freed.
TEST(DuplicatesCommand, TrashMovesTheOtherCopiesToTheTrash)
{
    // home is separate from the searched folder, so the trash never becomes part of the search.
    QTemporaryDir home, dir;
    const QString kept = TestEnv::writeFile(dir.path() + "/a", "twin bytes");
    const QString copy = TestEnv::writeFile(dir.path() + "/sub/a", "twin bytes");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables point into the temporary home: the trash belongs in $XDG_DATA_HOME/Trash, and
    // the user's own one must stay untouched.
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    const QString trash = home.path() + "/data/Trash";

    EXPECT_EQ(brindle({"--trash", dir.path()}, env).status, 2) << "--trash needs --keep and --delete";
    // A rule for what to keep is not enough: --trash changes how --delete removes and is no action
    // by itself.
    EXPECT_EQ(brindle({"--keep", "shortest", "--trash", dir.path()}, env).status, 2);

    const CliRun plan = brindle({"--keep", "shortest", "--delete", "--trash", dir.path()}, env);
    EXPECT_EQ(plan.status, 0) << plan.err.constData();
    // "/a" is shorter than "/sub/a", so the copy in the subfolder is the one to go.
    EXPECT_EQ(plan.out, "keep\t" + QFile::encodeName(kept) + "\ntrash\t" + QFile::encodeName(copy) + "\n");
    EXPECT_TRUE(QFile::exists(copy));

    const CliRun done = brindle({"--keep", "shortest", "--delete", "--trash", "--yes", "--json", dir.path()}, env);
    ASSERT_EQ(done.status, 0) << done.err.constData();
    const QJsonObject doc = QJsonDocument::fromJson(done.out).object();
    EXPECT_EQ(doc.value("action").toString(), "trash");
    // Moved bytes still take up space, so the freed count stays 0 although the copy has left its
    // folder.
    EXPECT_EQ(doc.value("freed").toInteger(), 0);
    const QJsonObject result = doc.value("groups").toArray().at(0).toObject().value("copies").toArray().at(0).toObject();
    EXPECT_EQ(result.value("result").toString(), "trashed") << done.out.constData();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(kept));
    // The trash holds the content under files and a record of the same name plus .trashinfo under
    // info; the record's Path line tells where the file came from.
    EXPECT_EQ(contentOf(trash + "/files/a"), "twin bytes");
    const QByteArray info = contentOf(trash + "/info/a.trashinfo");
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=")) << info.constData();
}
