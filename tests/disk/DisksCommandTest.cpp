// brindle disks as a process, with the fake diskutil as the resource folder's own.

#include "tests/disk/DiskFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using disktest::entry;
using disktest::info;

namespace {

// An exitCode of -1 marks a run that did not exit normally, so a crash cannot pass for one of the
// codes the tests expect.
struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

CliRun brindle(const disktest::DiskFixture& f, const QStringList& args)
{
    // The process gets a runtime folder of its own below the fixture's root. It is limited to its
    // owner because the XDG rules ask for that on XDG_RUNTIME_DIR.
    const QString runtime = f.root() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing the resource folder at the fixture's bin makes the command find the fake diskutil
    // there. The rest of the environment is inherited.
    env.insert(QStringLiteral("BRINDLE_RESOURCE_DIR"), f.bin());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    p.setProcessEnvironment(env);
    // The platform is fixed on the command line, ahead of the subcommand in args, so the test does
    // not depend on the machine it runs on.
    p.start(QStringLiteral(BRINDLE_CLI),
            QStringList{QStringLiteral("--platform"), QStringLiteral("linux")} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

TEST(DisksCommandTest, JsonListsTheVolumesInternalFirst)
{
    // The removable sdb is written ahead of the internal nvme0n1, so the order in the output must
    // come from sorting and not from the list.
    disktest::DiskFixture f;
    f.setDisks(
        {QVariantMap{{"DeviceIdentifier", "sdb"}, {"Partitions", QVariantList{entry("sdb1")}}},
         QVariantMap{{"DeviceIdentifier", "nvme0n1"}, {"Partitions", QVariantList{entry("nvme0n1p2")}}}});
    // The name contains a quote, a dollar sign and a backtick, and has to survive the fake's plist
    // and the JSON output unchanged.
    f.setInfo("sdb1", info("sdb1", {{"VolumeName", "STICK \"$x`"},
                                    {"FilesystemName", "ExFAT"},
                                    {"Ejectable", true},
                                    {"TotalSize", 16000000000LL},
                                    {"FreeSpace", 0},
                                    {"DiskUUID", "1234-ABCD"}}));
    f.setInfo("nvme0n1p2", info("nvme0n1p2", {{"VolumeName", "root"},
                                              {"FilesystemName", "ext4"},
                                              {"MountPoint", "/"},
                                              {"Ejectable", false},
                                              {"TotalSize", 500000000000LL},
                                              {"FreeSpace", 120000000000LL},
                                              {"DiskUUID", "U-ROOT"}}));
    const CliRun run = brindle(f, {QStringLiteral("disks"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonArray volumes = QJsonDocument::fromJson(run.out).object().value("volumes").toArray();
    ASSERT_EQ(volumes.size(), 2) << run.out.constData();
    const QJsonObject root = volumes[0].toObject();
    EXPECT_EQ(root.value("name").toString(), "root");
    EXPECT_EQ(root.value("device").toString(), "nvme0n1p2");
    EXPECT_EQ(root.value("uuid").toString(), "U-ROOT");
    EXPECT_EQ(root.value("type").toString(), "ext4");
    EXPECT_EQ(root.value("mountPoint").toString(), "/");
    // JSON numbers are read as doubles. Whole numbers of this size are far below 2^53, so
    // comparing them exactly is sound.
    EXPECT_EQ(root.value("bytes").toDouble(), 500000000000.0);
    EXPECT_EQ(root.value("freeBytes").toDouble(), 120000000000.0);
    EXPECT_TRUE(root.value("internal").toBool());
    EXPECT_FALSE(root.value("ejectable").toBool());
    EXPECT_TRUE(root.value("mounted").toBool());
    const QJsonObject stick = volumes[1].toObject();
    EXPECT_EQ(stick.value("name").toString(), "STICK \"$x`");
    // toString() also gives an empty string for a missing key, so this accepts a mountPoint that
    // is empty or left out.
    EXPECT_EQ(stick.value("mountPoint").toString(), "");
    EXPECT_FALSE(stick.value("internal").toBool());
    EXPECT_TRUE(stick.value("ejectable").toBool());
    EXPECT_FALSE(stick.value("mounted").toBool()) << "no free space known, no mount point";
}

TEST(DisksCommandTest, NoListFailsAndBadArgumentsAreUsageErrors)
{
    disktest::DiskFixture f;
    f.setNoList();
    CliRun run = brindle(f, {QStringLiteral("disks")});
    // Exit code 1 means the command was understood but could not do its work; 2 is kept for wrong
    // usage.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("no list")) << run.err.constData();
    // The fixture still has no list, so getting 2 instead of 1 shows that the bad option is
    // refused before the disks are read.
    run = brindle(f, {QStringLiteral("disks"), QStringLiteral("--bogus")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("usage: brindle")) << run.err.constData();
}

} // namespace
