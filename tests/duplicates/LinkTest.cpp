// Replacing copies with links to the copy kept: every path keeps its content, the space comes back,
// and anything that changed, moved or cannot be linked stays exactly as it was.

#include "DupFixture.h"

#include "exec/DuplicateLinker.h"
#include "platform/SafeTree.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"
#include "tools/duplicates/DuplicateKeep.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using DupFixture::enc;
using DupFixture::put;
using exec::DuplicateLinker;
using Status = DuplicateLinker::Status;
using Reason = DuplicateLinker::Reason;

namespace {

// Uses lstat, so a symbolic link is described itself and not its target. The inode checks below
// depend on that when a copy has been turned into a link. A path that cannot be read gives a
// zeroed struct.
struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(enc(path).constData(), &st);
    return st;
}

// The file at path as a search lists it now.
DuplicateLinker::Listed listed(const QString& path)
{
    const struct stat st = statOf(path);
    DuplicateLinker::Listed item;
    item.path = enc(path);
    item.device = st.st_dev;
    item.inode = st.st_ino;
    item.size = quint64(st.st_size);
    // Whole milliseconds, with the rest cut off: 1200000000 s and 500 ns become 1200000000000. Two
    // edits within one millisecond therefore list the same time.
    item.mtimeMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return item;
}

QByteArray contentOf(const QString& path)
{
    // The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
    // the expected body fails in a readable way.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Bytes the folder occupies on disk, as du counts them (each inode once).
qint64 diskUsage(const QString& folder)
{
    QProcess du;
    // With -s and -B1, du prints one line, the total in bytes, a tab and the folder, so the first
    // field is the number. It counts allocated blocks, not file lengths. If du gives no output the
    // result is 0.
    du.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-B1"), folder});
    du.waitForFinished(30000);
    return du.readAllStandardOutput().split('\t').value(0).toLongLong();
}

// An edit a second later than the listing, so a time of millisecond precision tells it apart.
void editLater(const QString& path, const QByteArray& content)
{
    // Read before the write, because the new time is built from the old one and not from the
    // moment of the edit.
    const struct stat st = statOf(path);
    put(QFileInfo(path).path(), QFileInfo(path).fileName(), content);
    // One second more raises the listed mtimeMs by exactly 1000, however fast the test runs. The
    // access time is put back as it was.
    const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ::utimensat(AT_FDCWD, enc(path).constData(), times, 0);
}

// Temporary names the replacement left behind (none, whatever happened).
QStringList leftovers(const QString& folder)
{
    // QDir::Hidden is needed because the names start with a dot. QDir::System also brings in
    // entries such as dangling links and sockets, which Files alone would skip.
    return QDir(folder).entryList({QStringLiteral(".brindle-link-*")}, QDir::Hidden | QDir::Files | QDir::System);
}

// Unmounts when the scope ends, also after a failed ASSERT or a skip. Declare it after the
// QTemporaryDir: locals are destroyed in reverse order, so the mount is gone before the folder is
// deleted. MNT_DETACH lets the unmount succeed even while something inside is still in use.
struct Mount {
    QByteArray at;
    bool mounted = false;
    ~Mount()
    {
        if (mounted)
            ::umount2(at.constData(), MNT_DETACH);
    }
};

} // namespace

// Replaces two copies one after the other and compares the reported gain with what du measures on
// the same folder.
TEST(DuplicateLinker, HardLinksKeepEveryPathsContentAndFreeTheSpace)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray body = DupFixture::bytes(300 * 1024, 7);
    const QString kept = put(root, "a/kept.bin", body);
    const QString copies[] = {put(root, "b/copy.bin", body), put(root, "c/deep/other name.bin", body)};
    // Measured once all three files exist, so the later difference comes from the replacements and
    // not from creating the fixture.
    const qint64 before = diskUsage(root);

    quint64 freed = 0;
    for (const QString& copy : copies) {
        const DuplicateLinker::Result r =
            DuplicateLinker::replace(enc(root), listed(kept), listed(copy), DuplicateLinker::Kind::Hard);
        ASSERT_EQ(r.status, Status::Replaced) << r.text().toStdString();
        freed += r.freed;
        EXPECT_EQ(contentOf(copy), body);
        // An equal inode number is the proof of a hard link; equal content alone would also hold
        // for a copy left as it was.
        EXPECT_EQ(statOf(copy).st_ino, statOf(kept).st_ino);
        EXPECT_TRUE(leftovers(QFileInfo(copy).path()).isEmpty());
    }
    // Three names on one inode: the kept file and the two replaced paths.
    EXPECT_EQ(statOf(kept).st_nlink, 3u);
    EXPECT_EQ(contentOf(kept), body);
    // The sum of both results must equal the drop in allocated blocks. The next check sets the
    // floor at two bodies of 307200 bytes, 614400 in all.
    EXPECT_EQ(qint64(freed), before - diskUsage(root));
    EXPECT_GE(freed, 2u * quint64(body.size()));

    // A second run finds the paths already linked: nothing to do, nothing freed.
    const DuplicateLinker::Result again =
        DuplicateLinker::replace(enc(root), listed(kept), listed(copies[0]), DuplicateLinker::Kind::Hard);
    // copies[0] is listed afresh here, so its listing already carries the inode of the kept file.
    // This outcome counts as done although nothing was replaced.
    EXPECT_EQ(again.status, Status::AlreadyLinked);
    EXPECT_TRUE(again.done());
    EXPECT_EQ(again.freed, 0u);
}

// Each case alters the fixture between listing and replacing, and names the reason the refusal
// must give. The reason matters as much as the refusal, since it shows which check caught the
// change.
TEST(DuplicateLinker, ACopyThatIsNoLongerWhatWasListedIsLeftUntouched)
{
    struct Case {
        const char* what;
        // Changes the fixture after listing.
        std::function<void(const QString& root)> change;
        Reason reason;
    };
    const QByteArray body = DupFixture::bytes(5000, 1);
    QByteArray edited = body;
    // One bit flipped at offset 4000 leaves the size at 5000, so the size cannot give the edit
    // away, nor can a look at the first kilobyte.
    edited[4000] = char(edited[4000] ^ 1);
    const Case cases[] = {
        {"edited since the search", [&](const QString& root) { editLater(root + "/copy", edited); },
         Reason::Changed},
        {"edited with its time put back",
         [&](const QString& root) {
             // With size and modification time equal to the listing again, the difference has to
             // be found in the bytes, hence ContentDiffers and not Changed.
             const struct stat st = statOf(root + "/copy");
             put(root, "copy", edited);
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, enc(root + "/copy").constData(), times, 0);
         },
         Reason::ContentDiffers},
        {"the kept file edited since the search", [&](const QString& root) { editLater(root + "/kept", edited); },
         Reason::KeptChanged},
        {"replaced by another file of the same content",
         [&](const QString& root) {
             // The rename puts a different inode at the listed path. Equal content does not help:
             // the file is no longer the one that was listed.
             put(root, "other", body);
             ::rename(enc(root + "/other").constData(), enc(root + "/copy").constData());
         },
         Reason::Changed},
        {"replaced by a link to the kept file",
         [&](const QString& root) {
             ::unlink(enc(root + "/copy").constData());
             // Reading this path would give the kept file's own content, so the type of the entry
             // has to be checked and not just its bytes.
             TestEnv::symlink(root + "/kept", root + "/copy");
         },
         Reason::NotRegularFile},
        {"other permissions than the kept file",
         [&](const QString& root) { ::chmod(enc(root + "/copy").constData(), 0600); }, Reason::OwnerOrModeDiffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString root = dir.path();
        put(root, "kept", body);
        // Both modes are then set explicitly to 0644, whatever the umask is, so that permissions
        // differ in the last case alone.
        put(root, "copy", body);
        ::chmod(enc(root + "/kept").constData(), 0644);
        ::chmod(enc(root + "/copy").constData(), 0644);
        // Both listings are taken before the change, as a search would have left them. Listing
        // after it would hide the cases that expect Changed or KeptChanged.
        const DuplicateLinker::Listed kept = listed(root + "/kept"), copy = listed(root + "/copy");
        c.change(root);
        // Recorded after the change: what must survive is the altered file, not the one first
        // created.
        const struct stat beforeSt = statOf(root + "/copy");
        const QByteArray beforeContent = contentOf(root + "/copy");

        const DuplicateLinker::Result r = DuplicateLinker::replace(enc(root), kept, copy, DuplicateLinker::Kind::Hard);
        EXPECT_EQ(r.status, Status::Refused) << r.text().toStdString();
        EXPECT_EQ(r.reason, c.reason) << r.text().toStdString();
        EXPECT_FALSE(r.text().isEmpty());
        // Compares the entry itself, so in the link case the link must still be there and not a
        // file put in its place.
        EXPECT_EQ(statOf(root + "/copy").st_ino, beforeSt.st_ino);
        EXPECT_EQ(contentOf(root + "/copy"), beforeContent);
        EXPECT_TRUE(leftovers(root).isEmpty());
    }
}

// Swaps a folder on the way to the copy for a link while replace is walking down. The file the
// link leads to has the same name and content, so a walk that followed it would find a believable
// copy.
TEST(DuplicateLinker, AFolderSwappedForALinkMidWayNeverLetsAnythingOutsideBeReplaced)
{
    QTemporaryDir dir;
    // The chosen folder is one level below the temporary one, which leaves room for a sibling
    // folder outside it on the same file system, where a hard link would be possible.
    const QString root = dir.path() + "/chosen";
    const QByteArray body = DupFixture::bytes(9000, 2);
    const QString kept = put(root, "kept", body);
    put(root, "sub/copy", body);
    const QString outside = put(dir.path(), "outside/copy", body);
    // Listed before the swap; afterwards the same path would lead through the link to the outside
    // file.
    const DuplicateLinker::Listed copy = listed(root + "/sub/copy");
    const ino_t outsideInode = statOf(outside).st_ino;

    bool swapped = false;
    // The hook does its work the first time the step for "sub" is reported. Without the flag a
    // second report would rename the link just made.
    platform::SafeTree::setTestHook([&](platform::SafeTree::Step, int, const std::string& name, std::size_t) {
        if (name == "sub" && !swapped) {
            swapped = true;
            QDir().rename(root + "/sub", root + "/sub.moved");
            TestEnv::symlink(dir.path() + "/outside", root + "/sub");
        }
    });
    const DuplicateLinker::Result r =
        DuplicateLinker::replace(enc(root), listed(kept), copy, DuplicateLinker::Kind::Hard);
    // Removed before the first ASSERT, which may leave the test early: the hook refers to locals
    // of this function and must not outlive them.
    platform::SafeTree::setTestHook({});

    // Without this a hook that did not run would leave the test checking nothing about the swap.
    ASSERT_TRUE(swapped);
    EXPECT_EQ(r.status, Status::Refused) << r.text().toStdString();
    EXPECT_EQ(r.reason, Reason::Unreachable);
    EXPECT_EQ(statOf(outside).st_ino, outsideInode);
    // A link count of 1 on both files shows that neither gained a second name, not even under
    // another path.
    EXPECT_EQ(statOf(outside).st_nlink, 1u);
    EXPECT_EQ(statOf(kept).st_nlink, 1u);
    EXPECT_TRUE(leftovers(dir.path() + "/outside").isEmpty());

    // A path outside the chosen folder is refused before anything is opened.
    const DuplicateLinker::Result outsidePath =
        DuplicateLinker::replace(enc(root), listed(kept), listed(outside), DuplicateLinker::Kind::Hard);
    EXPECT_EQ(outsidePath.reason, Reason::NotBelow);
}

TEST(DuplicateLinker, ACopyOnAnotherFileSystemIsRefused)
{
    // Mounting is a privileged call, so the test is skipped for other users and not failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray body = DupFixture::bytes(4000, 3);
    const QString kept = put(root, "kept", body);
    // Starts with mounted false, so the destructor does nothing unless the mount below succeeds.
    Mount mount{enc(root + "/mnt")};
    QDir().mkpath(root + "/mnt");
    mount.mounted = ::mount("tmpfs", mount.at.constData(), "tmpfs", 0, "size=1m") == 0;
    if (!mount.mounted)
        GTEST_SKIP() << "no tmpfs mount here";
    // Written after the mount, so it lands on the tmpfs. Written earlier it would sit in the
    // folder beneath, on the same file system as the kept file.
    const QString copy = put(root, "mnt/copy", body);

    // Neither kind may fall back to something else: the copy keeps its content and its single
    // name.
    for (const auto kind : {DuplicateLinker::Kind::Hard, DuplicateLinker::Kind::Reflink}) {
        const DuplicateLinker::Result r = DuplicateLinker::replace(enc(root), listed(kept), listed(copy), kind);
        EXPECT_EQ(r.status, Status::Refused) << r.text().toStdString();
        EXPECT_EQ(contentOf(copy), body);
        EXPECT_EQ(statOf(copy).st_nlink, 1u);
    }
}

TEST(DuplicateLinker, AFailureMidWayLeavesThatOriginalAndTheOthersAreDone)
{
    // Root may write into a folder whatever its mode, so the EACCES expected below needs an
    // unprivileged process.
    if (Unprivileged::rerunAsNobody())
        return;
    QTemporaryDir dir;
    const QString root = dir.path();
    const QByteArray body = DupFixture::bytes(20000, 4);
    const QString kept = put(root, "kept", body);
    // The folder of the middle copy is then set to 0555, which can be entered and read but takes
    // no new or renamed entries.
    const QString copies[] = {put(root, "a/copy", body), put(root, "locked/copy", body), put(root, "z/copy", body)};
    ::chmod(enc(root + "/locked").constData(), 0555);
    const ino_t lockedInode = statOf(copies[1]).st_ino;

    QList<DuplicateLinker::Result> results;
    for (const QString& copy : copies)
        results << DuplicateLinker::replace(enc(root), listed(kept), listed(copy), DuplicateLinker::Kind::Hard);
    ::chmod(enc(root + "/locked").constData(), 0755);

    // The success on either side of the failure shows that one refused folder does not affect
    // later calls. The folder is writable again by now, so the temporary tree can be deleted.
    EXPECT_EQ(results[0].status, Status::Replaced);
    EXPECT_EQ(results[1].status, Status::Failed);
    EXPECT_EQ(results[1].reason, Reason::SystemError);
    EXPECT_EQ(results[1].error, EACCES);
    EXPECT_EQ(results[2].status, Status::Replaced);
    EXPECT_EQ(statOf(copies[1]).st_ino, lockedInode);
    EXPECT_EQ(contentOf(copies[1]), body);
    EXPECT_TRUE(leftovers(root + "/locked").isEmpty());
    // The kept file, a/copy and z/copy share the inode; locked/copy still has its own.
    EXPECT_EQ(statOf(kept).st_nlink, 3u);
}

// Runs twice: on whatever file system holds the temporary folder, where both outcomes are allowed,
// and then on a btrfs image, where the replacement must succeed.
TEST(DuplicateLinker, AReflinkIsAFileOfItsOwnOrAClearFailureNeverACopy)
{
    QTemporaryDir dir;
    QString root = dir.path();
    Mount mount;
    const QByteArray body = DupFixture::bytes(1 << 20, 5);

    // Where the temporary folder cannot share blocks, the copy stays as it is.
    {
        const QString kept = put(root, "plain/kept", body);
        const QString copy = put(root, "plain/copy", body);
        const ino_t inode = statOf(copy).st_ino;
        const DuplicateLinker::Result r =
            DuplicateLinker::replace(enc(root), listed(kept), listed(copy), DuplicateLinker::Kind::Reflink);
        // The outcome depends on the machine. If blocks can be shared, Replaced is right;
        // otherwise the one accepted answer is NoReflink with the original inode still in place.
        if (r.status != Status::Replaced) {
            EXPECT_EQ(r.status, Status::Failed);
            EXPECT_EQ(r.reason, Reason::NoReflink) << r.text().toStdString();
            EXPECT_EQ(statOf(copy).st_ino, inode);
            EXPECT_TRUE(leftovers(root + "/plain").isEmpty());
        }
    }

    // The sbin folders are named because an ordinary PATH often lacks them.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("mkfs.btrfs"), {"/usr/sbin", "/sbin"}).isEmpty())
        GTEST_SKIP() << "a btrfs image needs root and mkfs.btrfs";
    const QString image = root + "/btrfs.img";
    {
        // The file gets its 134217728 bytes by resize alone, so it need not take that space on
        // disk. The block closes it before mkfs opens it.
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(128) << 20));
    }
    QProcess mkfs;
    mkfs.start(QStringLiteral("mkfs.btrfs"), {QStringLiteral("-q"), QStringLiteral("-f"), image});
    ASSERT_TRUE(mkfs.waitForFinished(60000));
    ASSERT_EQ(mkfs.exitCode(), 0) << mkfs.readAllStandardError().constData();
    QDir().mkpath(root + "/btrfs");
    // Set before the mount is tried, so the destructor has its path as soon as mounted turns true.
    mount.at = enc(root + "/btrfs");
    QProcess mountLoop;
    mountLoop.start(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, root + "/btrfs"});
    mountLoop.waitForFinished(30000);
    mount.mounted = mountLoop.exitCode() == 0;
    if (!mount.mounted)
        GTEST_SKIP() << "no loop device here: " << mountLoop.readAllStandardError().constData();

    // From here the chosen folder is the mounted image, so both files lie on btrfs.
    root += "/btrfs";
    const QString kept = put(root, "kept", body);
    const QString copy = put(root, "sub/copy", body);
    ::chmod(enc(copy).constData(), 0640);
    // Access and modification times far in the past cannot be mistaken for those of a file created
    // during the test.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ::utimensat(AT_FDCWD, enc(copy).constData(), times, 0);
    ::sync();
    // Taken after the mode and times are set, or the listing would no longer match the file.
    const DuplicateLinker::Listed copyListed = listed(copy);

    const DuplicateLinker::Result r =
        DuplicateLinker::replace(enc(root), listed(kept), copyListed, DuplicateLinker::Kind::Reflink);
    ASSERT_EQ(r.status, Status::Replaced) << r.text().toStdString();
    const struct stat after = statOf(copy);
    EXPECT_NE(after.st_ino, statOf(kept).st_ino); // a file of its own: writing one leaves the other
    EXPECT_EQ(after.st_nlink, 1u);
    // The mask drops the file type bits and leaves the permissions. The replacement must carry the
    // copy's own mode and time, since it does not share the kept file's inode.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(contentOf(copy), body);
    EXPECT_EQ(contentOf(kept), body);
    EXPECT_GE(r.freed, quint64(body.size()));
    EXPECT_TRUE(leftovers(root + "/sub").isEmpty());
}

TEST(DuplicateKeep, EachRuleKeepsOneCopyWhateverTheOrder)
{
    using Rule = DuplicateKeep::Rule;
    // x.jpg and y.jpg share both time and path length, so the rules that reach them must settle
    // the tie by the bytes of the path.
    const QList<DuplicateKeep::Copy> copies = {
        {"/d/photos/b.jpg", 2000}, {"/d/x.jpg", 1000}, {"/d/backup/old/a.jpg", 3000}, {"/d/y.jpg", 1000},
    };
    struct Case {
        const char* policy;
        QByteArray kept; // empty: none
    };
    const Case cases[] = {
        {"newest", "/d/backup/old/a.jpg"},
        {"oldest", "/d/x.jpg"}, // tie with /d/y.jpg: same length, smaller bytes
        {"shortest", "/d/x.jpg"},
        {"in:/d/photos", "/d/photos/b.jpg"},
        {"in:/d/photos/", "/d/photos/b.jpg"},
        {"in:/d/backup", "/d/backup/old/a.jpg"},
        {"in:/d/pho", ""}, // a name prefix is not a folder
        {"in:/elsewhere", ""},
        {"in:/d", "/d/x.jpg"}, // several inside: the shortest path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        const std::optional<DuplicateKeep::Policy> policy = DuplicateKeep::parse(c.policy);
        ASSERT_TRUE(policy);
        // Running each rule on the list and on its reverse shows that a tie is not settled by
        // position.
        for (bool reversed : {false, true}) {
            QList<DuplicateKeep::Copy> order = copies;
            if (reversed)
                std::reverse(order.begin(), order.end());
            // An index into the list passed in, negative when no copy fits the rule, so it has to
            // be read against order and not against copies.
            const qsizetype kept = DuplicateKeep::choose(*policy, order);
            EXPECT_EQ(kept < 0 ? QByteArray() : order[kept].path, c.kept);
        }
    }
    // Refused are an empty policy, an unknown word, a folder rule without a folder, and a wrong
    // capital.
    for (const char* bad : {"", "largest", "in:", "Newest"})
        EXPECT_FALSE(DuplicateKeep::parse(bad)) << bad;
    EXPECT_EQ(DuplicateKeep::parse("in:/a/b")->rule, Rule::InFolder);
}
