/*
 * Checks what CommUti and the platform layer report about the system version, the paths, the user
 * and the running applications. The CommUti tests first install a platform, either a fake with
 * preset answers or a real flavour, because the static CommUti functions answer from the installed
 * one. The factory and Linux tests install nothing and question the objects they make directly,
 * using temporary folders as the system root or the process tree.
 */
#include "common/CommUti.h"
#include "base/Log.h"
#include "base/PlistFile.h"
#include "platform/PlatformFactory.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/LinuxWorkspace.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::fourCC;

// The packed answer holds the major version as two decimal digits and the other parts as one hex
// digit each, so 0x1039 reads as 10, 3, 9. The last two cases leave "sysv" unanswered, which also
// leads to the separate parts.
TEST(SystemVersion, DecodesThePackedOrTheSeparateParts)
{
    const struct {
        QMap<quint32, qint32> answers;
        quint32 major, minor, bugFix;
        // The combined number is major * 100 + minor and ignores the bug fix: 10.14.6 gives 1014
        // and 13.1.0 gives 1301.
        int version;
    } cases[] = {
        // Packed form up to 0x103F.
        {{{fourCC("sysv"), 0x1039}}, 10, 3, 9, 1003},
        // 10.9.5 packs to 0x1095, above the packed limit: the separate parts are asked.
        {{{fourCC("sysv"), 0x1095}, {fourCC("sys1"), 10}, {fourCC("sys2"), 9}, {fourCC("sys3"), 5}}, 10, 9, 5, 1009},
        {{{fourCC("sys1"), 10}, {fourCC("sys2"), 14}, {fourCC("sys3"), 6}}, 10, 14, 6, 1014},
        {{{fourCC("sys1"), 13}, {fourCC("sys2"), 1}, {fourCC("sys3"), 0}}, 13, 1, 0, 1301},
    };
    for (const auto& c : cases) {
        // The answers must be in place before the first CommUti call of each round.
        auto fakes = fake::installPlatform();
        fakes.system->gestaltAnswers = c.answers;
        quint32 major = 0, minor = 0, bugFix = 0;
        CommUti::getSystemVersionMajor(&major, &minor, &bugFix);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(bugFix, c.bugFix);
        EXPECT_EQ(CommUti::getSystemVersion(), c.version);
    }
}

// One failed part discards the parts already read: "sys1" answers 12 here, yet the result is
// 10.0.0 and not 12.0.0.
TEST(SystemVersion, AFailedQueryLogsAndGivesTenZeroZero)
{
    auto fakes = fake::installPlatform();
    fakes.system->gestaltAnswers = {{fourCC("sys1"), 12}}; // sys2 fails
    // The capture has to exist before the calls, since both expected lines are logged while they
    // run.
    Log::Capture log;
    quint32 major = 0;
    CommUti::getSystemVersionMajor(&major, nullptr, nullptr); // null out-parameters are skipped
    EXPECT_EQ(major, 10u);
    EXPECT_EQ(CommUti::getSystemVersion(), 1000);
    EXPECT_TRUE(log.contains("Unable to obtain system version: -5551"));
    EXPECT_TRUE(log.contains("verSion----------1000"));
}

TEST(SystemVersion, EachFlavourTakesTheNewestBranchOnACurrentSystem)
{
    QString error;
    platform::Platform::install(platform::makePlatform("linux", {}, &error));
    // 1299 is the highest number below 13.0 by hundreds, so the Linux flavour must count as 13.0
    // or newer.
    EXPECT_GT(CommUti::getSystemVersion(), 1299);

    QTemporaryDir root;
    PlistFile::writeAtomically(root.path() + "/System/Library/CoreServices/SystemVersion.plist",
                               QVariantMap{{"ProductVersion", "15.1"}});
    QDir().mkpath(root.path() + "/System/Library/CoreServices");
    PlistFile::writeAtomically(root.path() + "/System/Library/CoreServices/SystemVersion.plist",
                               QVariantMap{{"ProductVersion", "15.1"}});
    // The macOS flavour takes its version from the plist below the given root, so 15.1 without a
    // third part gives 15 * 100 + 1 = 1501.
    platform::Platform::install(platform::makePlatform("macos", root.path(), &error));
    EXPECT_EQ(CommUti::getSystemVersion(), 1501);
    // The platform is not installed again: the next call must notice the changed file, so a
    // version kept from the earlier call would fail here.
    PlistFile::writeAtomically(root.path() + "/System/Library/CoreServices/SystemVersion.plist",
                               QVariantMap{{"ProductVersion", "10.9.5"}});
    EXPECT_EQ(CommUti::getSystemVersion(), 1009);
}

TEST(PlatformFactory, ReadsTheGlobalOptions)
{
    QTemporaryDir root;
    QString error;
    // The first argument is the program name. This call passes option and value as two arguments,
    // the Linux one below joins them with an equals sign.
    auto mac = platform::makePlatformFromArguments({"x", "--platform", "macos", "--sysroot", root.path()}, &error);
    ASSERT_TRUE(mac);
    EXPECT_EQ(mac->flavour(), "macos");
    EXPECT_EQ(mac->paths().resolve("/Applications"), root.path() + "/Applications");
    qputenv("USER", "tester");
    EXPECT_EQ(mac->paths().homePath(), root.path() + "/Users/tester");
    // The list is compared in order: the user's own folder comes before the shared ones.
    EXPECT_EQ(mac->paths().applicationPaths(),
              QStringList({root.path() + "/Users/tester/Applications", root.path() + "/Applications",
                           root.path() + "/Network/Applications", root.path() + "/Developer/Applications"}));

    auto lin = platform::makePlatformFromArguments({"x", "--platform=linux"}, &error);
    ASSERT_TRUE(lin);
    EXPECT_EQ(lin->paths().resolve("/var/log"), "/var/log");

    // In order: an unknown flavour, an option without its value, a root folder that does not
    // exist, and a root given together with the Linux flavour.
    const QStringList bad[] = {{"x", "--platform", "windows"},
                               {"x", "--platform"},
                               {"x", "--sysroot", root.path() + "/missing"},
                               {"x", "--platform", "linux", "--sysroot", root.path()}};
    for (const QStringList& args : bad) {
        // Clearing keeps the message of the previous case from satisfying the check below.
        error.clear();
        EXPECT_FALSE(platform::makePlatformFromArguments(args, &error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(LinuxPaths, TheTemporaryFolderIsPrivateToTheUser)
{
    const QString temp = platform::LinuxPaths().tempPath();
    struct stat st;
    // lstat does not follow links, so a symbolic link in place of the folder fails the directory
    // check.
    ASSERT_EQ(::lstat(QFile::encodeName(temp).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    // The mask 077 keeps the group and other bits: mode 0700 leaves 0, while 0750 would leave 050
    // and fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(Environment, UserNameAndRunningApplicationsComeFromThePlatform)
{
    auto fakes = fake::installPlatform();
    fakes.system->user = "alice";
    fakes.workspace->apps = {{"com.google.Chrome", "Chrome", 12, "/opt/chrome"}};
    EXPECT_EQ(CommUti::userName(), "alice");
    EXPECT_TRUE(CommUti::isBelongRunningApp("com.google.Chrome"));
    // The identifier has to match as a whole and in the same case; a prefix is not enough.
    EXPECT_FALSE(CommUti::isBelongRunningApp("com.google"));
    EXPECT_FALSE(CommUti::isBelongRunningApp("com.google.chrome"));
}

TEST(LinuxWorkspace, ListsTheUsersProcessesThatHaveAnExecutable)
{
    QTemporaryDir proc;
    // Only the link's target text matters, so the test does not need Firefox on the machine.
    TestEnv::symlink("/usr/bin/firefox-esr", proc.path() + "/123/exe");
    TestEnv::writeFile(proc.path() + "/123/comm", "firefox-esr\n");
    QDir().mkpath(proc.path() + "/2/"); // a kernel thread: no executable
    QDir().mkpath(proc.path() + "/self");
    platform::LinuxWorkspace ws(proc.path());
    const auto apps = ws.runningApplications();
    // Stops the test on a wrong count, because the lines below index the first entry.
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].pid, 123);
    EXPECT_EQ(apps[0].bundleIdentifier, "firefox-esr");
    EXPECT_EQ(apps[0].executablePath, "/usr/bin/firefox-esr");
}

} // namespace
