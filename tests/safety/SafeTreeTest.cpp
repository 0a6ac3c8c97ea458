// The anchored walk itself: refusals as pure functions, what a visitor sees, and what the walk
// does when the tree changes under it.

#include "platform/SafeTree.h"
#include "exec/FileRemoval.h"
#include "tests/safety/Fixture.h"

#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safety {
namespace {

using platform::SafeTree;

// Puts each path through both pathRefusal, which answers with a reason or nullptr, and
// isRemovablePath, which answers yes or no, so that the two cannot drift apart. Dots count only
// when they are a whole component: "/tmp/x/.." is refused, "/tmp/..x" is not.
TEST(SafeTreeRefusals, PathsThatMustNeverBeActedOn)
{
    const struct {
        // A std::string built with an explicit length keeps the NUL in "/tmp/a\0b". From the bare
        // literal it would end up as "/tmp/a", a path that has to be accepted.
        std::string path;
        bool refused;
    } cases[] = {
        {"", true},
        {"/", true},
        {"//", true},
        {"///", true},
        {std::string("/tmp/a\0b", 8), true},
        {"relative/path", true},
        {"./x", true},
        {"/tmp/../etc", true},
        {"/tmp/./x", true},
        {"/tmp/x/..", true},
        {"/tmp/x/.", true},
        {"/tmp/x", false},
        {"/tmp/x/", false},
        {"/tmp//x", false},
        {"/tmp/..x", false},
        {"/tmp/x.", false},
        {"/\xff\xfe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SafeTree::pathRefusal(c.path) != nullptr, c.refused);
        EXPECT_EQ(exec::FileRemoval::isRemovablePath(QByteArray(c.path.data(), qsizetype(c.path.size()))),
                  !c.refused);
    }
}

TEST(SafeTreeRefusals, ComponentsBelowAnAnchor)
{
    // A slash is refused here because it would make more than one component out of the name.
    // "a\0b" needs its length of 3 for the NUL to survive.
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("/"), std::string("a\0b", 3)})
        EXPECT_NE(SafeTree::componentRefusal(bad), nullptr) << bad;
    for (const char* good : {"a", "...", ".hidden", "\xff", "new\nline"})
        EXPECT_EQ(SafeTree::componentRefusal(good), nullptr) << good;

    QList<QByteArray> parts;
    EXPECT_TRUE(exec::FileRemoval::componentsBelow("/loc", "/loc/a/b", &parts));
    EXPECT_EQ(parts, (QList<QByteArray>{"a", "b"}));
    // "/locx/a" starts with the text "/loc" but not at a component boundary, so a plain prefix
    // comparison would wrongly let it through.
    EXPECT_FALSE(exec::FileRemoval::componentsBelow("/loc", "/locx/a", &parts));
    EXPECT_FALSE(exec::FileRemoval::componentsBelow("/loc", "/loc", &parts));
    EXPECT_FALSE(exec::FileRemoval::componentsBelow("/loc", "/loc/../etc", &parts));
}

// Records every call.
class Recorder : public SafeTree::Visitor {
public:
    // Returning false keeps the walk out of a folder: for "skipped" the test expects the enter
    // call but neither the file inner nor a leave call.
    bool enter(const SafeTree::Entry& e) override
    {
        seen.push_back("enter " + e.path() + " @" + std::to_string(e.depth));
        return e.fd >= 0 && *e.name != "skipped";
    }
    void entry(const SafeTree::Entry& e) override
    {
        seen.push_back("entry " + e.path() + " @" + std::to_string(e.depth));
        // The descriptor belongs to the caller, hence the close below. A link does not open, so it
        // shows up in seen but not in opened.
        const int fd = SafeTree::openEntry(e, O_RDONLY);
        if (fd >= 0) {
            opened.push_back(*e.name);
            close(fd);
        }
    }
    void leave(const SafeTree::Entry& e) override { seen.push_back("leave " + e.path()); }
    void skipped(const SafeTree::Entry& e, SafeTree::Problem p, int) override
    {
        seen.push_back(std::string("skipped ") + e.path() + " " + SafeTree::describe(p));
    }
    std::vector<std::string> seen;
    std::vector<std::string> opened;
};

TEST(SafeTreeWalk, HandsOutEveryEntryOnceWithItsFolderAndExactName)
{
    Fixture f;
    const std::string chosen = f.inLocation("chosen");
    Fixture::writeFile(chosen + "/a/\xff.bin", "x");
    Fixture::writeFile(chosen + "/skipped/inner", "x");
    Fixture::makeLink(f.outside(), chosen + "/a/link");

    Recorder recorder;
    const SafeTree::Outcome outcome = SafeTree::walk(chosen, recorder);
    EXPECT_TRUE(outcome.ok()) << outcome.firstError();
    // The first and last calls stay in place, since the chosen folder must be entered first and
    // left last. The five between are sorted bytewise, which puts "enter" before "entry" before
    // "leave", and "link" before the name starting with \xff.
    std::sort(recorder.seen.begin() + 1, recorder.seen.end() - 1); // order within a folder is the disk's
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{
                                 "enter " + chosen + " @0",
                                 "enter " + chosen + "/a @1",
                                 "enter " + chosen + "/skipped @1",
                                 "entry " + chosen + "/a/link @2",
                                 "entry " + chosen + "/a/\xff.bin @2",
                                 "leave " + chosen + "/a",
                                 "leave " + chosen,
                             }));
    // The link is an entry of its own and cannot be opened through.
    EXPECT_EQ(recorder.opened, std::vector<std::string>{"\xff.bin"});
}

TEST(SafeTreeWalk, AFolderMovedAwayWhileItWasClosedStopsTheWalk)
{
    Fixture f;
    const std::string chosen = f.inLocation("chosen");
    Fixture::writeFile(chosen + "/a/b/c/file", "x");
    Fixture::writeFile(f.outside() + "/keep", "keep");
    SafeTree::Options options;
    // The nested folders chosen, a, b and c are four, so two open folders cannot cover them all
    // and the walk must find closed parents again on its way up.
    options.maxOpenFolders = 2;
    options.hook = [&](SafeTree::Step step, int, const std::string& name, std::size_t) {
        // By the time file is visited the walk is inside c, so b leaves the tree while its
        // contents are being worked on. The rename needs both places on one file system.
        if (step == SafeTree::Step::Visit && name == "file") {
            ASSERT_EQ(std::rename((chosen + "/a/b").c_str(), (f.outside() + "/b").c_str()), 0);
        }
    };
    const SafeTree::Outcome outcome = SafeTree::removeTree(chosen, options);
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.chosenRemoved);
    ASSERT_FALSE(outcome.issues.empty());
    EXPECT_EQ(outcome.issues.front().problem, SafeTree::Problem::Changed);
    // The walk went no further than the moved folder: its old parents are still there.
    EXPECT_TRUE(present(chosen + "/a"));
    EXPECT_TRUE(present(f.outside() + "/keep"));
    EXPECT_TRUE(present(f.outside() + "/b"));
}

TEST(SafeTreeWalk, AStopRequestEndsTheWalkAndIsReported)
{
    Fixture f;
    const std::string chosen = f.inLocation("chosen");
    Fixture::writeFile(chosen + "/one", "x");
    class Stopper : public SafeTree::Visitor {
        bool stopRequested() override { return true; }
    } stopper;
    const SafeTree::Outcome outcome = SafeTree::walk(chosen, stopper);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.ok());
}

TEST(SafeTreeWalk, AnItemBeyondTheKernelsPathLimitIsReachedByItsFullPath)
{
    Fixture f;
    std::string deep = f.inLocation("long");
    const std::string name(200, 'n');
    for (int i = 0; i < 30; ++i)
        deep += "/" + name;
    Fixture::makeFolder(f.inLocation("long"));
    int fd = open(f.inLocation("long").c_str(), O_PATH | O_DIRECTORY);
    // Thirty levels of 201 bytes each come to 6030, past PATH_MAX (4096 on Linux), so no single
    // call could create this path. Each round makes one folder relative to the open one, and opens
    // the child before closing its parent.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_PATH | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    const int file = openat(fd, "item", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    close(file);
    ASSERT_GT(deep.size(), size_t(PATH_MAX));

    const SafeTree::Outcome outcome = SafeTree::removeTree(deep + "/item");
    EXPECT_TRUE(outcome.ok()) << outcome.firstError();
    EXPECT_TRUE(outcome.chosenRemoved);
    struct stat st;
    // fd still refers to the innermost folder, whose full path is too long for a plain stat.
    EXPECT_NE(fstatat(fd, "item", &st, AT_SYMLINK_NOFOLLOW), 0);
    close(fd);
}

TEST(SafeTreeWalk, OpeningAnEntryThatWasReplacedFails)
{
    Fixture f;
    const std::string chosen = f.inLocation("chosen");
    Fixture::writeFile(chosen + "/file", "x");
    const std::string other = f.outside() + "/other";
    Fixture::writeFile(other, "y");
    class Swapper : public SafeTree::Visitor {
    public:
        explicit Swapper(std::string other) : m_other(std::move(other)) {}
        void entry(const SafeTree::Entry& e) override
        {
            // Puts a different file under the listed name between the listing and the open, so
            // openEntry meets an entry that is no longer the one the walk described.
            renameat(AT_FDCWD, m_other.c_str(), e.parentFd, e.name->c_str());
            fd = SafeTree::openEntry(e, O_RDONLY);
            err = errno;
        }
        // Starts at 0 so that the final check for -1 also fails if entry was never called.
        int fd = 0;
        int err = 0;

    private:
        std::string m_other;
    } swapper(other);
    SafeTree::walk(chosen, swapper);
    EXPECT_EQ(swapper.fd, -1);
    EXPECT_EQ(swapper.err, ESTALE);
}

// Erasers clear the immutable and append-only flags through the descriptor the walk checked,
// never by a path that could be swapped meanwhile.
TEST(SafeTreeWalk, ProtectiveFlagsAreClearedThroughTheDescriptor)
{
    char pattern[] = "/tmp/brindle-flags-XXXXXX"; // a disk file system: memory-backed ones have no flags
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string file = dir + "/locked";
    Fixture::writeFile(file, "x");
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool supported = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    int locked = flags | FS_IMMUTABLE_FL | FS_APPEND_FL;
    // Setting these flags needs privilege, so a failure here only means that the flag checks are
    // passed over.
    const bool lockedIt = supported && ioctl(fd, FS_IOC_SETFLAGS, &locked) == 0;
    if (lockedIt) {
        EXPECT_NE(unlink(file.c_str()), 0);
        EXPECT_TRUE(SafeTree::clearProtectiveFlags(fd));
        ioctl(fd, FS_IOC_GETFLAGS, &flags);
        EXPECT_EQ(flags & (FS_IMMUTABLE_FL | FS_APPEND_FL), 0);
    }
    close(fd);
    SafeTree::removeTree(dir);
    EXPECT_FALSE(present(dir));
    // The skip comes last so that the folder is removed and checked even where the flags could not
    // be set.
    if (!lockedIt)
        GTEST_SKIP() << "setting the immutable flag needs root and a file system with flags";
}

} // namespace
} // namespace safety
