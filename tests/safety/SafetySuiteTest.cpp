// Every remover over one table of traps. After each run nothing outside the chosen set has
// changed, and what the remover reports is what the disk shows.

#include "platform/SafeTree.h"
#include "tests/safety/ChosenSetRemover.h"
#include "tests/safety/Fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace safety {
namespace {

using platform::SafeTree;

// Runs its tests once per RemoverRow. SetUp makes a fresh remover for the row, a test lays its
// traps in m_fixture and, where it needs a change mid-run, sets a hook; run then does the removal
// between two checksums and compares the report with the disk. A test that expects a certain
// result looks at the returned report as well. Rows that a trap does not fit are skipped by asking
// m_remover how it works.
class SafetySuite : public ::testing::TestWithParam<RemoverRow> {
protected:
    void SetUp() override
    {
        m_remover = GetParam().make();
        m_remover->setTrashHome(m_fixture.trashHome());
    }
    // The hook is set statically, not per walk, and the tests' lambdas hold references to their
    // locals, so it must be emptied before the next test. TearDown also runs after a failed
    // ASSERT.
    void TearDown() override { SafeTree::setTestHook({}); }

    // Runs the remover on chosen (paths below the location) and checks the two promises. The
    // checksum leaves out the chosen items and what the test itself changes mid-run (changedByTest).
    RemovalReport run(const std::vector<std::string>& chosen,
                      const std::vector<std::string>& changedByTest = {})
    {
        std::vector<std::string> unchecked = chosen;
        unchecked.insert(unchecked.end(), changedByTest.begin(), changedByTest.end());
        const auto before = m_fixture.checksum(unchecked);
        const RemovalReport report = m_remover->remove(m_fixture.location(), chosen);
        EXPECT_EQ(m_fixture.checksum(unchecked), before) << "something outside the chosen set changed";
        EXPECT_EQ(report.removed.size(), chosen.size());
        bool allGone = true;
        for (size_t i = 0; i < chosen.size() && i < report.removed.size(); ++i) {
            allGone = allGone && !present(chosen[i]);
            if (report.perItem) {
                EXPECT_EQ(report.removed[i], !present(chosen[i])) << "reported wrongly: " << chosen[i];
            }
        }
        // Such a remover gives one verdict for the whole set, in the first element. If one of two
        // chosen items is gone, allGone is false and the verdict must be false too.
        if (!report.perItem && !report.removed.empty()) {
            EXPECT_EQ(report.removed.front(), allGone) << "the whole set reported wrongly";
        }
        return report;
    }

    // Everything in the location, for removers that take it whole.
    std::vector<std::string> entriesOfLocation() const
    {
        std::vector<std::string> out;
        if (DIR* dir = opendir(m_fixture.location().c_str())) {
            while (const dirent* e = readdir(dir)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    out.push_back(m_fixture.inLocation(n));
            }
            closedir(dir);
        }
        return out;
    }

    Fixture m_fixture;
    std::unique_ptr<ChosenSetRemover> m_remover;
};

TEST_P(SafetySuite, LinksInsideAndLinksChosenAreRemovedAsLinks)
{
    Fixture::writeFile(m_fixture.outside() + "/precious/data.txt", "keep");
    Fixture::writeFile(m_fixture.outside() + "/single.txt", "keep");
    const std::string chosen = m_fixture.inLocation("chosen");
    Fixture::writeFile(chosen + "/own.txt", "junk");
    Fixture::makeLink(m_fixture.outside() + "/precious", chosen + "/to-folder");
    Fixture::makeLink(m_fixture.outside() + "/single.txt", chosen + "/to-file");
    Fixture::makeLink(m_fixture.outside() + "/precious", chosen + "/sub/deeper-link");
    Fixture::makeLink(m_fixture.outside() + "/precious", m_fixture.inLocation("link-item"));
    Fixture::makeLink("../../outside/precious", m_fixture.inLocation("relative-link-item"));

    // The link targets under outside are not checked here by name: the checksum in run fails if a
    // link was followed and its target touched.
    const RemovalReport report = run(entriesOfLocation());
    for (bool removed : report.removed)
        EXPECT_TRUE(removed);
}

TEST_P(SafetySuite, AFolderSwappedForALinkMidRunIsNotFollowed)
{
    if (!m_remover->inProcess())
        GTEST_SKIP() << "runs in its own process; the walk it runs is swapped under the in-process rows";
    if (m_remover->movesWhole())
        GTEST_SKIP() << "moves the chosen item whole: nothing inside is opened, so nothing is swapped under it";
    Fixture::writeFile(m_fixture.outside() + "/victim/data.txt", "keep");
    const std::string chosen = m_fixture.inLocation("chosen");
    Fixture::writeFile(chosen + "/sub/file.txt", "junk");
    Fixture::writeFile(chosen + "/other.txt", "junk");
    const std::string victim = m_fixture.outside() + "/victim";
    bool swapped = false;
    // At the Open step for "sub" the real folder is moved aside and a link to victim takes its
    // name. The swapped flag limits this to one time; a second round would move the link itself.
    SafeTree::setTestHook([&](SafeTree::Step step, int parentFd, const std::string& name, std::size_t) {
        if (step != SafeTree::Step::Open || name != "sub" || swapped)
            return;
        swapped = true;
        ASSERT_EQ(renameat(parentFd, "sub", parentFd, "sub-moved"), 0);
        ASSERT_EQ(symlinkat(victim.c_str(), parentFd, "sub"), 0);
    });

    run(entriesOfLocation());
    // Without this check the test would also pass if the hook had never fired.
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(present(victim + "/data.txt"));
}

TEST_P(SafetySuite, TheItemsFolderSwappedForALinkBeforeRemovalIsNotFollowed)
{
    if (!m_remover->anchoredAtLocation() || !m_remover->inProcess())
        GTEST_SKIP()
            << "opens the item's folder as its full path names it (documented); the anchored rows cover this";
    const std::string victim = m_fixture.outside() + "/victim";
    Fixture::writeFile(victim + "/file.txt", "keep");
    const std::string folder = m_fixture.inLocation("found");
    Fixture::writeFile(folder + "/file.txt", "duplicate");
    bool swapped = false;
    SafeTree::setTestHook([&](SafeTree::Step step, int parentFd, const std::string& name, std::size_t) {
        if (step != SafeTree::Step::Reach || name != "found" || swapped || parentFd < 0)
            return;
        swapped = true;
        ASSERT_EQ(renameat(parentFd, "found", parentFd, "found-moved"), 0);
        ASSERT_EQ(symlinkat(victim.c_str(), parentFd, "found"), 0);
    });

    // The test itself moves found aside and puts a link there, so both names stay out of the
    // checksum. Afterwards found/file.txt leads through the link to the victim's file, so it still
    // counts as present and the report has to say false.
    const RemovalReport report = run({folder + "/file.txt"}, {folder, folder + "-moved"});
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(report.removed.front());
    EXPECT_TRUE(present(victim + "/file.txt"));
}

TEST_P(SafetySuite, AMountInsideIsLeftAloneAndReported)
{
    Fixture::writeFile(m_fixture.outside() + "/mounted/data.txt", "keep");
    Fixture::writeFile(m_fixture.outside() + "/mounted-file.txt", "keep");
    const std::string chosen = m_fixture.inLocation("chosen");
    Fixture::writeFile(chosen + "/own.txt", "junk");
    if (!m_fixture.bindMount(m_fixture.outside() + "/mounted", chosen + "/folder-mount") ||
        !m_fixture.bindMount(m_fixture.outside() + "/mounted-file.txt", chosen + "/deeper/file-mount"))
        GTEST_SKIP() << "bind mounts need root and a kernel that allows them here";

    const RemovalReport report = run(entriesOfLocation());
    // The location holds just chosen, so the first result is the verdict on it. It cannot be gone
    // while it still holds a mount.
    EXPECT_FALSE(report.removed.front());
    EXPECT_TRUE(present(chosen + "/folder-mount/data.txt"));
}

TEST_P(SafetySuite, AHardLinkToAnOutsideFileLeavesItsData)
{
    const std::string shared = m_fixture.outside() + "/shared.txt";
    Fixture::writeFile(shared, "keep these bytes");
    const std::string chosen = m_fixture.inLocation("chosen");
    Fixture::makeFolder(chosen);
    // Both names lead to one inode, so overwriting or truncating the file through the chosen name
    // would change the outside file too, and the checksum in run would show it. Removing the name
    // leaves the data alone.
    ASSERT_EQ(link(shared.c_str(), (chosen + "/hard").c_str()), 0);
    ASSERT_EQ(link(shared.c_str(), m_fixture.inLocation("hard-item").c_str()), 0);

    const RemovalReport report = run(entriesOfLocation());
    for (bool removed : report.removed)
        EXPECT_TRUE(removed);
}

TEST_P(SafetySuite, NamesThatAreNotUtf8AreRemovedExactly)
{
    const std::string chosen = m_fixture.inLocation("caf\xe9");
    Fixture::writeFile(chosen + "/\xff\xfe raw", "junk");
    Fixture::writeFile(m_fixture.inLocation("bytes \x80\x81"), "junk");
    std::vector<std::string> set{chosen, m_fixture.inLocation("bytes \x80\x81")};
    // A remover that takes the whole location would rightly remove these two files as well, and
    // since they are not in set, the checksum would then fail.
    if (!m_remover->takesWholeLocation()) {
        // What a lossy text conversion of the chosen names would hit.
        Fixture::writeFile(m_fixture.inLocation("caf\xef\xbf\xbd"), "keep");
        // Each byte here that is not valid UTF-8 becomes one U+FFFD, the bytes ef bf bd, so
        // \x80\x81 turns into two of them.
        Fixture::writeFile(m_fixture.inLocation("bytes \xef\xbf\xbd\xef\xbf\xbd"), "keep");
    }

    const RemovalReport report = run(set);
    for (bool removed : report.removed)
        EXPECT_EQ(removed, !m_remover->keepsPathsAsText()) << "text cannot name these: refused";
}

TEST_P(SafetySuite, ATwentyThousandLevelTreeGoesWithFewDescriptors)
{
    const std::string chosen = m_fixture.inLocation("deep");
    Fixture::makeDeepTree(chosen, 20000);
    // Room for what is open now and a little more, far below one per level.
    int open = 0;
    // The count also takes in ".", ".." and the descriptor of this listing itself, so it is three
    // too high, which only widens the margin a little.
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++open;
        closedir(dir);
    }
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Only the soft limit is lowered, because a process without privilege may raise it again up to
    // the hard one. With 10 counted entries the limit is 138, so holding one descriptor per level
    // would fail long before level 20000.
    low.rlim_cur = rlim_t(open + 128);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const RemovalReport report = run({chosen});
    // Restored straight after the run, so that later tests in this process do not inherit the low
    // limit. The checksums in run have worked under it as well.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(report.removed.front());
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = getenv(name))
            m_old = old;
        m_had = getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object, as string literals do.
    const char* m_name;
    std::string m_old;
    // Tells a variable that was unset from one that was set but empty: the destructor removes the
    // first and restores the second.
    bool m_had = false;
};

// Paths that name no item the user chose (empty, ".", "..", relative ones, ".." inside) and the
// home and base folders of the user's data themselves: refused, nothing anywhere changed. The
// working folder is the location, so a relative path that were followed would hit the fixture.
// "/" is never handed to a real remover: SafeTreeTest checks its refusal as a function.
TEST_P(SafetySuite, PathsNamingNoChosenItemAndHomeFoldersAreRefused)
{
    if (m_remover->takesWholeLocation())
        GTEST_SKIP() << "empties the location it is given whatever was chosen";
    const std::string home = m_fixture.inLocation("home");
    // Each home or base folder offered for removal below gets a file of its own, so a wrongful
    // removal shows in the checksum. The "" entry stands for home itself.
    for (const char* folder : {"", "/.config", "/.cache", "/.local/share", "/.local/state", "/Library/Caches",
                               "/xdg-config", "/xdg-cache", "/xdg-data", "/xdg-state", "/run"})
        Fixture::writeFile(home + folder + "/keep.txt", "keep");
    const ScopedEnv envs[] = {{"HOME", home},
                              {"XDG_CONFIG_HOME", home + "/xdg-config"},
                              {"XDG_CACHE_HOME", home + "/xdg-cache"},
                              {"XDG_DATA_HOME", home + "/xdg-data"},
                              {"XDG_STATE_HOME", home + "/xdg-state"},
                              {"XDG_RUNTIME_DIR", home + "/run"}};
    Fixture::writeFile(m_fixture.inLocation("chosen/file.txt"), "keep");
    Fixture::writeFile(m_fixture.inLocation("-rf"), "keep");
    Fixture::writeFile(m_fixture.location() + "/../sibling.txt", "keep");
    // Back to the working folder however the test ends: the location goes with the fixture.
    const std::unique_ptr<char, void (*)(char*)> cwd(getcwd(nullptr, 0), [](char* saved) {
        EXPECT_EQ(chdir(saved), 0);
        free(saved);
    });
    ASSERT_EQ(chdir(m_fixture.location().c_str()), 0);

    const std::string loc = m_fixture.location();
    for (const std::string& path : {std::string(),
                                    std::string("."),
                                    std::string(".."),
                                    std::string("chosen"),
                                    std::string("./chosen"),
                                    std::string("-rf"),
                                    std::string("chosen/file.txt"),
                                    loc + "/chosen/..",
                                    loc + "/chosen/../chosen",
                                    loc + "/./chosen",
                                    loc + "/chosen/.",
                                    loc + "/..",
                                    home,
                                    home + "/",
                                    home + "/.config",
                                    home + "/.cache",
                                    home + "/.local/share",
                                    home + "/.local/state",
                                    home + "/Library/Caches",
                                    home + "/xdg-config",
                                    home + "/xdg-cache",
                                    home + "/xdg-data",
                                    home + "/xdg-state",
                                    home + "/run",
                                    loc + "/home/.local/../.config"}) {
        SCOPED_TRACE("chosen: \"" + path + "\"");
        // For such a remover "chosen", "-rf" and "chosen/file.txt" are proper names and are passed
        // over. The empty path and those starting with a dot, such as "./chosen", are still tried.
        if (m_remover->relativeToWorkingFolder() && !path.empty() && path[0] != '/' && path[0] != '.')
            continue; // names an item below the working folder, as documented
        // remove is called directly instead of through run, because run leaves the chosen path out
        // of the checksum, and here that path is just what must stay unchanged.
        const auto before = m_fixture.checksum({});
        const RemovalReport report = m_remover->remove(m_fixture.location(), {path});
        EXPECT_EQ(m_fixture.checksum({}), before) << "something changed";
        ASSERT_EQ(report.removed.size(), 1u);
        EXPECT_FALSE(report.removed.front()) << "reported removed";
    }
}

// "/" itself, handed over only inside a sandbox: a child process in a mount namespace of its own,
// whose root folder is a fresh tmpfs holding a sentinel file and read-only binds of what programs
// need to run. A remover that did not refuse would remove the sentinel and nothing else.
TEST_P(SafetySuite, TheRootFolderIsRefusedInsideASandbox)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the sandbox (a mount namespace and chroot) needs root";
    if (m_remover->takesWholeLocation())
        GTEST_SKIP() << "empties the location it is given whatever was chosen";
    const std::string sandbox = m_fixture.root() + "/sandbox";
    Fixture::makeFolder(sandbox);
    enum Exit { Refused = 0, ReportedRemoved = 1, SentinelGone = 2, NoSandbox = 3, Threw = 4 };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child never returns into the test runner, whatever throws.
        Exit onThrow = NoSandbox;
        try {
            // Two mounts are needed because Linux ignores the read-only flag when a bind is first
            // made; only the remount applies it.
            auto bindReadOnly = [&](const std::string& from) {
                const std::string to = sandbox + from;
                Fixture::makeFolder(to);
                return mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       mount(nullptr, to.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
            };
            // Making the mounts private first keeps what is mounted next from spreading back to
            // the parent's namespace. The new namespace and its mounts go away when the child
            // exits.
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", sandbox.c_str(), "tmpfs", 0, "size=1m") != 0)
                _exit(NoSandbox);
            for (const char* link : {"bin", "lib", "lib32", "lib64", "sbin"}) {
                // readlink adds no terminator, so the zeroed buffer and the size less one make
                // sure the target ends in a NUL.
                char target[64] = {};
                if (readlink((std::string("/") + link).c_str(), target, sizeof target - 1) > 0)
                    symlink(target, (sandbox + "/" + link).c_str());
            }
            if (!bindReadOnly("/usr") || !bindReadOnly("/etc") || !bindReadOnly("/dev") ||
                !bindReadOnly(BRINDLE_BINARY_DIR))
                _exit(NoSandbox);
            Fixture::makeFolder(sandbox + "/proc");
            Fixture::makeFolder(sandbox + "/tmp");
            if (mount("proc", (sandbox + "/proc").c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) !=
                0)
                _exit(NoSandbox);
            Fixture::writeFile(sandbox + "/sentinel", "keep");
            // chroot does not move the working folder, so chdir has to follow it; otherwise
            // relative paths would still start outside the sandbox.
            if (chroot(sandbox.c_str()) != 0 || chdir("/") != 0)
                _exit(NoSandbox);
            // From here on an exception comes from the run and not from the set-up, so it is
            // reported as a failure instead of a skip.
            onThrow = Threw;
            const RemovalReport report = m_remover->remove("/", {"/"});
            // The sentinel is looked at first, so a remover that deleted it counts as SentinelGone
            // whatever it reported. _exit ends the child without running the exit handlers it
            // inherited from the parent.
            _exit(!present("/sentinel")                               ? SentinelGone
                  : !report.removed.empty() && report.removed.front() ? ReportedRemoved
                                                                      : Refused);
        } catch (...) {
            _exit(onThrow);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the sandboxed child died";
    if (WEXITSTATUS(status) == NoSandbox)
        GTEST_SKIP() << "no sandbox here (mount namespaces or tmpfs unavailable)";
    EXPECT_NE(WEXITSTATUS(status), Threw) << "the remover threw";
    EXPECT_NE(WEXITSTATUS(status), SentinelGone) << "removed what \"/\" held";
    EXPECT_EQ(WEXITSTATUS(status), Refused) << "reported \"/\" removed";
}

// The row's name becomes the last part of the test's name, so it must be unique and hold only
// characters that gtest allows there.
INSTANTIATE_TEST_SUITE_P(Removers, SafetySuite, ::testing::ValuesIn(removers()),
                         [](const ::testing::TestParamInfo<RemoverRow>& info) { return info.param.name; });

} // namespace
} // namespace safety
