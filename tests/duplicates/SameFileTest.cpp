// One file reached by several paths is one file: never offered as its own copy, whatever way the
// walk reaches it twice (hard links, links to folders inside the searched one, bind mounts).

#include "DupFixture.h"

#include "tests/support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

using DupFixture::enc;
using DupFixture::put;

namespace {

// Both paths must lie on one filesystem and `to` must not exist yet. Failure comes back as false,
// so the caller's ASSERT_TRUE reports it at the line that built the tree.
bool hardLink(const QString& from, const QString& to)
{
    return ::link(enc(from).constData(), enc(to).constData()) == 0;
}

} // namespace

TEST(SameFile, PathsOfOneFileAreNeverEachOthersCopies)
{
    struct Case {
        const char* what;
        std::function<void(const QString& root)> make;
    };
    const QByteArray body = DupFixture::bytes(5000, 3);
    // In each tree a given content is stored on disk just once, so anything the search returns is
    // a second path to the same file or bundle.
    const Case cases[] = {
        {"hard links of one inode",
         [&](const QString& root) {
             ASSERT_TRUE(hardLink(put(root, "a/one", body), root + "/b-two"));
         }},
        {"a link to a folder inside the searched one",
         [&](const QString& root) {
             put(root, "sub/one", body);
             ASSERT_TRUE(TestEnv::symlink(root + "/sub", root + "/inner"));
         }},
        {"loop -> .",
         [&](const QString& root) {
             // The relative target "." is the root itself, so loop/one and loop/loop/one are
             // further names of "one". The second file differs in size (700 against 5000 bytes)
             // and can't pair with it.
             put(root, "one", body);
             put(root, "sub/two", DupFixture::bytes(700, 4));
             ASSERT_TRUE(TestEnv::symlink(".", root + "/loop"));
         }},
        {"a link to a file, as long as the file's content",
         [&](const QString& root) {
             put(root, "t", "z"); // the link "l" -> "t" is one byte, like the file's content
             ASSERT_TRUE(TestEnv::symlink("t", root + "/l"));
         }},
        {"Aaa.app -> Foo.app",
         [&](const QString& root) {
             put(root, "Foo.app/Contents/MacOS/foo", body);
             ASSERT_TRUE(TestEnv::symlink("Foo.app", root + "/Aaa.app"));
         }},
        {"a bundle inside a linked folder",
         [&](const QString& root) {
             put(root, "apps/Tool.app/Contents/tool", body);
             ASSERT_TRUE(TestEnv::symlink(root + "/apps", root + "/more"));
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // A failed ASSERT inside `make` returns from the lambda alone; the search below still
        // runs, with the test already marked as failed.
        c.make(dir.path());
        const DupFixture::Found found = DupFixture::search(dir.path());
        EXPECT_TRUE(found.files.isEmpty()) << c.what << ": " << found.files.join(' ').constData();
        EXPECT_TRUE(found.bundles.isEmpty()) << c.what;
    }
}

TEST(SameFile, TheFirstPathInWalkOrderStandsForTheFileBesideARealCopy)
{
    QTemporaryDir dir;
    const QByteArray body = DupFixture::bytes(3000, 8);
    const QString a = put(dir.path(), "a", body);
    ASSERT_TRUE(hardLink(a, dir.path() + "/h"));
    put(dir.path(), "copy", body);
    put(dir.path(), "x/Foo.app/Contents/f", body);
    put(dir.path(), "y/Foo.app/Contents/f", body);
    ASSERT_TRUE(TestEnv::symlink(dir.path() + "/x", dir.path() + "/z"));

    // The filesystem decides the order of folder entries, so the expected path is taken from the
    // walk itself instead of assuming that "a" comes before "h".
    QList<QByteArray> walk = DupFixture::walkOrder(dir.path());
    const QByteArray first =
        walk.indexOf(enc(a)) < walk.indexOf(enc(dir.path() + "/h")) ? enc(a) : enc(dir.path() + "/h");
    const DupFixture::Found found = DupFixture::search(dir.path());
    // Two entries: one for the inode shared by "a" and "h", one for "copy". The equal files inside
    // the bundles add nothing here, as they count through their bundle.
    ASSERT_EQ(found.files.size(), 2);
    EXPECT_TRUE(found.files.contains(first));
    EXPECT_TRUE(found.files.contains(enc(dir.path() + "/copy")));

    // x/Foo.app and z/Foo.app are one bundle: the group is that bundle and y's copy.
    ASSERT_EQ(found.bundles.size(), 1);
    ASSERT_EQ(found.bundles[0].size(), 2);
    // Just y's bundle is checked by name, because the walk order decides whether x or z stands for
    // the other one.
    EXPECT_TRUE(found.bundles[0].contains(enc(dir.path() + "/y/Foo.app")));
}

TEST(SameFile, ABindMountedFolderHoldsTheSameFiles)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a bind mount needs root";
    QTemporaryDir dir;
    put(dir.path(), "data/one", DupFixture::bytes(4000, 5));
    put(dir.path(), "data/Tool.app/Contents/t", DupFixture::bytes(900, 6));
    // Creates the folder to mount on; the mount then hides .keep. The two files under data differ
    // in size, so neither can match the other.
    put(dir.path(), "view/.keep", {});
    const QByteArray target = enc(dir.path() + "/view");
    if (::mount(enc(dir.path() + "/data").constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mount not allowed here: " << std::strerror(errno);
    // Declared after `dir`, so it is destroyed first, also on an early return: the mount is gone
    // before QTemporaryDir deletes the tree, which would otherwise reach data's files through
    // view.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{target};

    const DupFixture::Found found = DupFixture::search(dir.path());
    EXPECT_TRUE(found.files.isEmpty()) << found.files.join(' ').constData();
    EXPECT_TRUE(found.bundles.isEmpty());
}
