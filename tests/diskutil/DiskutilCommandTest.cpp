// The diskutil command against fake system tools on a PATH of the test's own: what each verb
// runs, with which arguments, and what it refuses.

#include "DiskCatalog.h"
#include "DiskutilRun.h"
#include "base/PlistFile.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Call = QStringList; // program name, then its arguments

// Every tool a verb may run, as a fake that records its argument vector (NUL-separated, one
// record per call) and answers like the real one where the command reads the answer.
class FakeTools {
public:
    // Writes the fakes before any test runs. Most of them just log their call and succeed; blkid,
    // lsblk, udisksctl and fsck get scripts of their own because the command acts on their
    // answers.
    FakeTools()
    {
        m_bin = m_dir.filePath("bin");
        m_log = m_dir.filePath("calls.log");
        // Shell text that appends one record: the script's base name, its arguments, then a field
        // holding just the byte 036, each ended by NUL. `eject X` becomes eject, X, 036. An
        // argument cannot contain NUL, so quotes, spaces and newlines in a name come back
        // unchanged.
        const QByteArray record =
            "{ printf '%s\\0' \"${0##*/}\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; "
            "printf '\\036\\0'; } >> '" +
            m_log.toUtf8() + "'\n";
        for (const char* tool : {"mkfs.vfat", "mkfs.exfat", "mkfs.ext4", "wipefs", "fatlabel", "exfatlabel",
                                 "e2label", "ntfslabel", "btrfs", "xfs_admin", "ntfsfix", "mount", "umount",
                                 "eject", "losetup", "cryptsetup"})
            TestEnv::writeScript(m_bin, tool, record);
        // Exits without logging, so probing a device does not show up in calls(). Status 2 is how
        // blkid says that it found nothing.
        TestEnv::writeScript(m_bin, "blkid", "exit 2\n");
        // Ignores its arguments and prints the file that run() names in FAKE_LSBLK. It is not
        // logged either, so a refused command can read the disk list and still count as having run
        // nothing.
        TestEnv::writeScript(m_bin, "lsblk", "cat \"$FAKE_LSBLK\"\n");
        // The status query exits before the logging part, so it leaves no record, and a non-zero
        // FAKE_UDISKS_STATUS makes udisks look absent. In `mount -b NODE` the node is $3. The
        // closing exit 0 is needed because the failed `= mount` test would otherwise become the
        // script's status.
        TestEnv::writeScript(m_bin, "udisksctl",
                             "[ \"$1\" = status ] && exit \"${FAKE_UDISKS_STATUS:-0}\"\n" + record +
                                 "[ \"$1\" = mount ] && echo \"Mounted $3 at /media/tester/VOL\"\nexit 0\n");
        // Called as `fsck FLAG NODE`, so $2 is the node. The three output lines let a test check
        // that the checker's text is passed on in order, and FAKE_FSCK_STATUS picks the result.
        TestEnv::writeScript(m_bin, "fsck",
                             record + "echo 'fsck from util-linux 2.38.1'\necho \"checking $2\"\n"
                                      "echo 'done'\nexit \"${FAKE_FSCK_STATUS:-0}\"\n");
    }

    // The fakes' folder comes first so that they hide real tools of the same name. The system
    // folders must stay, since the fake lsblk itself needs cat.
    QString path() const { return m_bin + ":/usr/bin:/bin"; }

    DiskutilRun run(const QStringList& args, const QByteArray& lsblkJson, QProcessEnvironment env = {})
    {
        // The scripts append, so without this calls() would also return the records of earlier
        // runs, and tests that run the command several times compare the whole list.
        QFile::remove(m_log);
        const QString json = TestEnv::writeFile(m_dir.filePath("lsblk.json"), lsblkJson);
        env.insert("FAKE_LSBLK", json);
        return runDiskutil(args, path(), env);
    }

    // Reads back what the last run() logged, one list per call, in the order in which the tools
    // ran.
    QList<Call> calls() const
    {
        QFile f(m_log);
        QList<Call> calls;
        // run() deleted the log, so no file means that no logging fake was started. The empty list
        // is a valid result here, and the refusal tests depend on it.
        if (!f.open(QIODevice::ReadOnly))
            return calls;
        Call current;
        for (const QByteArray& field : f.readAll().split('\0')) {
            // The marker closes a record. A record without one is dropped at the end of the loop.
            if (field == "\036") {
                calls.append(current);
                current.clear();
            } else if (!field.isEmpty() || !current.isEmpty()) {
                // An empty field inside a record is a real empty argument and is kept. The empty
                // piece that split() leaves after the last NUL arrives when current is empty, so
                // it does not start a false record.
                current.append(QString::fromUtf8(field));
            }
        }
        return calls;
    }

    QString dir() const { return m_dir.path(); }

private:
    // Owns the scripts, the log and also the Machine's nodes, which the fixture creates below this
    // folder. All of it is deleted with this object.
    QTemporaryDir m_dir;
    QString m_bin, m_log;
};

// Formats calls for failure messages: one call of eject on X reads "[eject | X] ".
std::string show(const QList<Call>& calls)
{
    std::string s;
    for (const Call& c : calls)
        s += "[" + c.join(" | ").toStdString() + "] ";
    return s;
}

// A machine of device nodes that lead nowhere (a major number no driver has), so nothing real is
// touched even if a tool were not faked: a USB stick with a FAT volume and the test's home
// volume, an internal disk holding "/", a whole-disk exFAT stick, and a plain file.
class Machine {
public:
    // Creates the nodes and the one regular file below root. The && chain stops at the first node
    // that cannot be made, and ok() then reports false.
    explicit Machine(const QString& root) : m_root(root)
    {
        QDir().mkpath(root + "/dev");
        QDir().mkpath(root + "/mnt/STICK");
        // Minors step by 16 from sdx to sdy to sdz to sdw, and a partition adds its number to its
        // disk's minor: sdy is 16, sdy1 is 17. They are all different, so no two names stand for
        // the same device.
        m_ok = node("sdx", 0) && node("sdx1", 1) && node("sdx2", 2) && node("sdy", 16) && node("sdy1", 17) &&
               node("sdz", 32) && node("sdw", 48) && node("sdv", 64) && node("sdv1", 65) &&
               node("dm-3", 80) && node("sdu", 96) && node("dm-4", 81);
        TestEnv::writeFile(root + "/dev/plain", "not a device");
    }
    bool ok() const { return m_ok; }
    QString dev(const QString& name) const { return m_root + "/dev/" + name; }
    QString stickMount() const { return m_root + "/mnt/STICK"; }

    // Builds the answer of the fake lsblk. The mount points are just claims in this text; nothing
    // is mounted, so the command's view of what is in use comes from here.
    QByteArray json() const
    {
        // Fills in what every entry needs, with the path pointing at the node below root. A size
        // in extra is kept; otherwise the device gets 8000000000 bytes.
        const auto d = [this](const char* name, const char* type, QJsonObject extra) {
            extra.insert("name", name);
            extra.insert("kname", name);
            extra.insert("type", type);
            extra.insert("path", dev(name));
            if (!extra.contains("size"))
                extra.insert("size", 8000000000LL);
            return extra;
        };
        // The two partitions differ on purpose: sdx1 may be erased or unmounted, while sdx2,
        // mounted at the home folder, blocks erasing itself and ejecting the whole disk, even when
        // the disk is named through sdx1.
        const QJsonObject stick =
            d("sdx", "disk",
              {{"tran", "usb"},
               {"hotplug", true},
               {"pttype", "dos"},
               {"children", QJsonArray{d("sdx1", "part",
                                         {{"fstype", "vfat"},
                                          {"fsver", "FAT32"},
                                          {"label", "STICK"},
                                          {"uuid", "1234-ABCD"},
                                          {"partuuid", "0a0b0c0d-01"},
                                          {"parttype", "0xc"},
                                          {"mountpoints", QJsonArray{stickMount()}}}),
                                       d("sdx2", "part",
                                         {{"fstype", "ext4"},
                                          {"label", "HOMEVOL"},
                                          {"uuid", "5e5e5e5e-0000-4000-8000-000000000002"},
                                          {"partuuid", "0a0b0c0d-02"},
                                          {"mountpoints", QJsonArray{TestEnv::home()}}})}}});
        // Mounted at "/" and not marked removable, so erase, unmount and eject have to be refused,
        // each with its own message. Renaming it is still allowed.
        const QJsonObject internal =
            d("sdy", "disk",
              {{"tran", "sata"},
               {"pttype", "gpt"},
               {"children", QJsonArray{d("sdy1", "part",
                                         {{"fstype", "ext4"},
                                          {"uuid", "77777777-0000-4000-8000-000000000001"},
                                          {"mountpoints", QJsonArray{"/"}}})}}});
        // Has a file system directly on the disk, with no partition table or children, and no
        // mount point. It can therefore be mounted, renamed or ejected by its disk name, but not
        // unmounted.
        const QJsonObject whole = d(
            "sdz", "disk",
            {{"tran", "usb"}, {"rm", true}, {"fstype", "exfat"}, {"label", "WHOLE"}, {"uuid", "64A5-F009"}});
        // Listed as a disk although its path is a regular file, to show that the command checks
        // the node itself and does not rely on the listing.
        const QJsonObject plain =
            d("plain", "disk", {{"fstype", "vfat"}, {"label", "PLAIN"}, {"hotplug", true}});
        // lsblk saw 42:49; the node is 42:48 now.
        const QJsonObject swapped =
            d("sdw", "disk",
              {{"fstype", "vfat"}, {"label", "SWAPPED"}, {"hotplug", true}, {"maj:min", "42:49"}});
        // A USB disk with an open LUKS volume, and one carrying an active logical volume.
        const QJsonObject luks =
            d("sdv", "disk",
              {{"tran", "usb"},
               {"hotplug", true},
               {"pttype", "gpt"},
               {"children",
                QJsonArray{d(
                    "sdv1", "part",
                    {{"fstype", "crypto_LUKS"},
                     {"children", QJsonArray{d("dm-3", "crypt",
                                               {{"fstype", "ext4"},
                                                {"label", "SECRET"},
                                                {"mountpoints", QJsonArray{m_root + "/mnt/SECRET"}}})}}})}}});
        // The counterpart of the LUKS disk: an open crypt volume is locked during an eject, but an
        // active logical volume makes the eject stop with a message.
        const QJsonObject lvm = d("sdu", "disk",
                                  {{"tran", "usb"},
                                   {"hotplug", true},
                                   {"fstype", "LVM2_member"},
                                   {"children", QJsonArray{d("dm-4", "lvm", {{"fstype", "ext4"}})}}});
        return QJsonDocument(QJsonObject{{"blockdevices",
                                          QJsonArray{stick, internal, whole, plain, swapped, luks, lvm}}})
            .toJson();
    }

private:
    // Makes a block node readable and writable by its owner. mknod fails without CAP_MKNOD, which
    // ends in the fixture's skip.
    bool node(const char* name, unsigned minor) const
    {
        return ::mknod(QFile::encodeName(dev(name)).constData(), S_IFBLK | 0600, makedev(42, minor)) == 0;
    }
    QString m_root;
    bool m_ok = false;
};

class DiskutilCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_machine = std::make_unique<Machine>(m_tools.dir() + "/machine");
        // A skip in SetUp() keeps the test body from running, so no TEST_F here meets a machine
        // with nodes absent.
        if (!m_machine->ok())
            GTEST_SKIP() << "creating device nodes needs root (CAP_MKNOD); the argument tests are skipped";
    }
    DiskutilRun run(const QStringList& args, QProcessEnvironment env = {})
    {
        return m_tools.run(args, m_machine->json(), env);
    }
    // Must be declared before m_machine, as the machine lives in this object's temporary folder;
    // members are destroyed in reverse order, so the folder goes last.
    FakeTools m_tools;
    std::unique_ptr<Machine> m_machine;
};

// Uses plain TEST and a recorded listing instead of the fixture, so it needs no device nodes and
// runs without root.
TEST(DiskutilList, PrintsTheTranslationAsAnXmlPropertyList)
{
    FakeTools tools;
    const QByteArray json = diskFixture("sata-usb-desktop.json");
    const DiskutilRun r = tools.run({"list", "-plist"}, json);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString error;
    // The expected text comes from the same catalog code, so this checks that the command prints
    // that translation unchanged. The info checks below compare against fixed values instead.
    EXPECT_EQ(r.out, PlistFile::toXml(DiskCatalog::fromLsblkJson(json, &error)->listPlist()));
    EXPECT_TRUE(r.out.startsWith("<?xml"));

    const DiskutilRun i = tools.run({"info", "-plist", "/dev/sdc1"}, json);
    ASSERT_EQ(i.exitCode, 0) << i.err.toStdString();
    // Output that does not parse gives an empty map, so the expectations below fail with a message
    // instead of reading a missing value.
    const QVariantMap parsed = PlistFile::parse(i.out).value_or(QVariant()).toMap();
    EXPECT_EQ(parsed.value("DeviceIdentifier").toString(), "sdc1");
    EXPECT_EQ(parsed.value("VolumeName").toString(), "KINGSTON");
    EXPECT_TRUE(parsed.value("Ejectable").toBool());
    EXPECT_EQ(parsed.value("TotalSize").toLongLong(), 31028412416LL);
}

TEST_F(DiskutilCommand, NamesArriveAsOneArgument)
{
    // Each name would be altered, split or executed if it passed through a shell, and "-n" would
    // be taken for an option if nothing protected it.
    const QStringList names{"it's", "say \"hi\"", "$HOME", "`id`", "two\nlines", "-n", "a b;rm -rf x"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The partition UUID is listed in lower case and given here in upper case, so this also
        // covers matching without regard to case.
        DiskutilRun r = run({"rename", "0A0B0C0D-01", name});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Compares the whole list: exactly one tool runs, and "--" stands before the node and the
        // name so that "-n" is read as a label.
        EXPECT_EQ(m_tools.calls(), QList<Call>({{"fatlabel", "--", m_machine->dev("sdx1"), name}}))
            << show(m_tools.calls());

        r = run({"eraseVolume", "MS-DOS FAT32", name, "sdx1"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Looks for the one call because an erase also unmounts, wipes and mounts; the next test
        // checks that full sequence.
        EXPECT_TRUE(
            m_tools.calls().contains(Call{"mkfs.vfat", "-F", "32", "-n", name, m_machine->dev("sdx1")}))
            << show(m_tools.calls());
    }
}

TEST_F(DiskutilCommand, EraseUnmountsMakesTheFileSystemAndMountsIt)
{
    const QString node = m_machine->dev("sdx1");
    const struct {
        QString format;
        Call maker;
    } cases[] = {
        {"ExFAT", {"mkfs.exfat", "-L", "NEW", node}},
        {"MS-DOS FAT32", {"mkfs.vfat", "-F", "32", "-n", "NEW", node}},
        {"Journaled HFS+", {"mkfs.ext4", "-F", "-L", "NEW", node}}, // the Mac's journaled type: ext4 here
        {"ext4", {"mkfs.ext4", "-F", "-L", "NEW", node}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        // The path begins with /dev/ but leads elsewhere: for a node /tmp/a/dev/sdx1 it is
        // /dev/../tmp/a/dev/sdx1. It has to be resolved before it can match a listed device, and
        // the tools must receive the resolved path.
        const DiskutilRun r = run({"eraseVolume", c.format, "NEW", "/dev/../" + node.mid(1)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The order matters: the volume is released first, old signatures are wiped before the new
        // file system is made, and mounting comes last. A wipe after the maker would erase the new
        // file system's signature.
        EXPECT_EQ(m_tools.calls(), QList<Call>({{"udisksctl", "unmount", "-b", node},
                                                {"wipefs", "--all", node},
                                                c.maker,
                                                {"udisksctl", "mount", "-b", node}}))
            << show(m_tools.calls());
        EXPECT_TRUE(r.out.contains("Finished erase on sdx1 NEW"));
    }
}

TEST_F(DiskutilCommand, MountUnmountAndEjectGoThroughUdisks)
{
    // Names devices by node name, mount point, UUID and volume label. Ejecting SECRET starts at
    // dm-3 and works outwards: unmount it, lock its container sdv1, then power off the disk sdv. A
    // volume cannot be locked while mounted.
    const struct {
        QStringList args;
        QList<Call> calls;
    } cases[] = {
        {{"mount", "sdz"}, {{"udisksctl", "mount", "-b", m_machine->dev("sdz")}}},
        {{"unmount", "sdx1"}, {{"udisksctl", "unmount", "-b", m_machine->dev("sdx1")}}},
        {{"umount", m_machine->stickMount()}, {{"udisksctl", "unmount", "-b", m_machine->dev("sdx1")}}},
        {{"eject", "64A5-F009"}, {{"udisksctl", "power-off", "-b", m_machine->dev("sdz")}}},
        {{"eject", "/Volumes/SECRET"},
         {{"udisksctl", "unmount", "-b", m_machine->dev("dm-3")},
          {"udisksctl", "lock", "-b", m_machine->dev("sdv1")},
          {"udisksctl", "power-off", "-b", m_machine->dev("sdv")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const DiskutilRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(m_tools.calls(), c.calls) << show(m_tools.calls());
    }
}

TEST_F(DiskutilCommand, AsRootWithoutUdisksItUnmountsAndEjectsDirectly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the direct path is taken only as root";
    QProcessEnvironment noUdisks;
    // Makes the fake's status query fail, which sends the command down its direct path.
    noUdisks.insert("FAKE_UDISKS_STATUS", "1");
    DiskutilRun r = run({"unmount", "sdx1"}, noUdisks);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The direct umount is given the mount point, whereas udisksctl is given the node.
    EXPECT_EQ(m_tools.calls(), QList<Call>({{"umount", m_machine->stickMount()}})) << show(m_tools.calls());
    r = run({"eject", "sdz"}, noUdisks);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A single call is expected because sdz is not mounted, so there is nothing to unmount before
    // the eject.
    EXPECT_EQ(m_tools.calls(), QList<Call>({{"eject", m_machine->dev("sdz")}})) << show(m_tools.calls());
}

TEST_F(DiskutilCommand, RenameUsesEachFileSystemsLabelTool)
{
    DiskutilRun r = run({"rename", "sdz", "Photos"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(m_tools.calls(), QList<Call>({{"exfatlabel", "--", m_machine->dev("sdz"), "Photos"}}));
    r = run({"rename", "sdy1", "System"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Unlike the exFAT and FAT tools, e2label is called without "--".
    EXPECT_EQ(m_tools.calls(), QList<Call>({{"e2label", m_machine->dev("sdy1"), "System"}}));
}

TEST_F(DiskutilCommand, FirstAidChecksTheUnmountedVolumeAndStreamsTheCheckersOutput)
{
    const QString node = m_machine->dev("sdx1");
    // The fsck status is a bit mask: 0 is clean, 1 means errors were corrected, 4 means errors
    // were left. So 1 after a repair still counts as success, and 4 turns into exit code 1. The
    // mixed spelling of the verbs checks that case is ignored.
    const struct {
        QString verb;
        const char* fsckStatus;
        int exitCode;
        QString flag;
        const char* ending;
    } cases[] = {
        {"verifyVolume", "0", 0, "-n", "appears to be OK"},
        {"repairvolume", "1", 0, "-y", "finished; the volume is OK"}, // errors corrected
        {"verifyvolume", "4", 1, "-n", "exit code is 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb.toStdString() + " " + c.fsckStatus);
        QProcessEnvironment env;
        env.insert("FAKE_FSCK_STATUS", c.fsckStatus);
        const DiskutilRun r = run({c.verb, "/Volumes/STICK/"}, env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // The same three calls are expected in every case, so the volume is mounted again even
        // when the check reports errors.
        EXPECT_EQ(m_tools.calls(), QList<Call>({{"udisksctl", "unmount", "-b", node},
                                                {"fsck", c.flag, node},
                                                {"udisksctl", "mount", "-b", node}}))
            << show(m_tools.calls());
        const QList<QByteArray> lines = r.out.split('\n');
        // The command may print lines of its own first, so the checker's first line is located and
        // the next two are checked relative to it.
        const qsizetype from = lines.indexOf("fsck from util-linux 2.38.1");
        ASSERT_GE(from, 0) << r.out.toStdString();
        EXPECT_EQ(lines.value(from + 1), "checking " + node.toUtf8());
        EXPECT_EQ(lines.value(from + 2), "done");
        EXPECT_TRUE(r.out.contains(c.ending)) << r.out.toStdString();
    }
}

TEST_F(DiskutilCommand, RefusesWithAMessageAndRunsNothing)
{
    // Covers, in turn, bad verbs and argument counts, unknown or unsuitable devices, unsupported
    // formats, volumes in use, and a node whose device number differs from the listing.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"frobnicate", "sdx1"}, "unknown verb"},
        {{}, "unknown verb"},
        {{"list"}, "list -plist"},
        {{"info", "sdx1"}, "info -plist DEVICE"},
        {{"mount"}, "expected 1"},
        {{"rename", "sdx1"}, "expected 2"},
        {{"eraseVolume", "ExFAT", "sdx1"}, "expected 3"},
        {{"info", "-plist", "sdq"}, "Could not find disk: sdq"},
        {{"mount", "plain"}, "is not a block device"},
        {{"rename", "/Volumes/PLAIN", "X"}, "is not a block device"},
        {{"eraseVolume", "APFS", "X", "sdz"}, "APFS cannot be created on Linux"},
        {{"eraseVolume", "HFS", "X", "sdz"}, "Unknown file system"},
        {{"eraseVolume", "ExFAT", "X", "sdy1"}, "running system or your home folder"},
        {{"eraseVolume", "ExFAT", "X", "/Volumes/HOMEVOL"}, "running system or your home folder"},
        {{"eraseVolume", "ExFAT", "X", "sdx"}, "has partitions"},
        {{"unmount", "/"}, "holds the running system"},
        {{"unmount", "sdz"}, "is not mounted"},
        {{"eject", "sdy1"}, "is not ejectable"},
        {{"eject", "0A0B0C0D-01"}, "running system or your home folder"}, // its disk holds the home folder
        {{"verifyVolume", "/Volumes/HOMEVOL/"}, "when it is not in use"},
        {{"mount", "sdx"}, "no file system"},
        {{"eraseVolume", "ExFAT", "X", "sdw"}, "is no longer the device 42:49"},
        {{"eject", "sdu"}, "carries dm-4 (lvm); stop it before ejecting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const DiskutilRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // value(0) gives an empty string for the case without arguments, where indexing would be
        // out of range.
        if (c.args.value(0) == "verifyVolume") { // the first-aid window reads standard output only
            EXPECT_TRUE(r.out.contains(c.message)) << r.out.toStdString();
        }
        // Holds even for refusals that needed the disk list, since the fake lsblk and blkid leave
        // no record.
        EXPECT_TRUE(m_tools.calls().isEmpty()) << show(m_tools.calls());
    }
}

TEST_F(DiskutilCommand, ReportsTheToolsOwnMessageWhenItFails)
{
    // Replaces the logging fatlabel with one that fails. The change ends with this test, because
    // GoogleTest builds a new fixture, and so a new folder, for each one.
    TestEnv::writeScript(m_tools.dir() + "/bin", "fatlabel",
                         "echo 'fatlabel: labels can be no longer than 11 characters' >&2\nexit 1\n");
    const DiskutilRun r = run({"rename", "sdx1", "MUCH TOO LONG A NAME"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("failed to rename: fatlabel: labels can be no longer than 11 characters"))
        << r.err.toStdString();
}

} // namespace

// Without udev's database, a disk the helper may not read (a container's own disk) still gets the
// type of what is mounted from it, from the mount table: unread, "/" would have no file system and
// the inventory would drop the system volume.
TEST(DiskutilInfo, AnUnreadableMountedDiskTakesItsTypeFromTheMountTable)
{
    struct stat st {};
    // Tries a real open, since permission bits alone do not tell whether this process may read the
    // disk; root, for example, usually can.
    const int fd = ::open("/dev/vda", O_RDONLY | O_CLOEXEC);
    const bool readable = fd >= 0;
    if (fd >= 0)
        ::close(fd);
    // st is examined only after stat() has succeeded, because || stops at the first true
    // condition.
    if (QFileInfo::exists("/run/udev/data") || ::stat("/dev/vda", &st) != 0 || !S_ISBLK(st.st_mode) ||
        st.st_rdev != makedev(254, 0) || readable)
        GTEST_SKIP() << "needs the recorded machine: /dev/vda (254:0) mounted at / and not readable, no udev";
    QString rootType;
    QFile mounts("/proc/self/mountinfo");
    ASSERT_TRUE(mounts.open(QIODevice::ReadOnly));
    // In a line such as "36 35 254:0 / / rw - ext4 /dev/vda rw", field 4 is the mount point and
    // the type follows the lone "-". The dash is searched for because a varying number of optional
    // fields precedes it. If several lines name "/", the last one wins.
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() > 4 && fields[4] == "/" && dash > 0 && dash + 1 < fields.size())
            rootType = QString::fromUtf8(fields[dash + 1]);
    }
    // Its blkid identifies nothing, so the type cannot come from probing the disk.
    FakeTools tools;
    const DiskutilRun r = tools.run({"info", "-plist", "vda"}, diskFixture("virtio-vm.json"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QVariantMap info = PlistFile::parse(r.out).value_or(QVariant()).toMap();
    EXPECT_EQ(info.value("FilesystemName").toString(), rootType);
}
