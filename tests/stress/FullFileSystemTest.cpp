// A full file system during a shred and a removal: a small tmpfs filled to the last byte (as root;
// skipped otherwise). Whatever is reported done is done on the disk, a failure is reported, and
// nothing else on it changes.

#include "exec/FileRemoval.h"
#include "tests/stress/StressFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace stress;

// SetUp fills the mount and TearDown detaches it; gtest runs TearDown even after a skip or a fatal
// failure in SetUp, so m_mounted says whether there is a mount to detach.
class FullFileSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        m_mount = QFile::encodeName(m_dir.path()) + "/small";
        makeFolder(m_mount);
        if (mount("tmpfs", m_mount.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,nr_inodes=64") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        m_mounted = true;
        makeFolder(m_mount + "/tree");
        makeFolder(m_mount + "/tree/sub");
        // Written before the filler, while there is room: writeFile expects each write to store
        // its whole content.
        writeFile(m_mount + "/tree/sub/data", QByteArray(100000, 'd'));
        writeFile(m_mount + "/secret", QByteArray(200000, 's'));
        writeFile(m_mount + "/keep", QByteArray(1000, 'k'));
        // Fill what is left: the rest of the space, then the rest of the inodes.
        const int fd = ::open((m_mount + "/filler").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'f');
        // A write near the end may be short and still count as progress; the loop ends on the -1,
        // whose errno is checked before close can change it.
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
        // Seven inodes are in use by now (the mount's root, tree, sub, data, secret, keep and
        // filler), so of the 64 about 57 folders fit and the bound of 100 is not reached.
        for (int i = 0; i < 100; ++i) {
            if (::mkdir((m_mount + "/inode" + QByteArray::number(i)).constData(), 0755) != 0)
                break;
        }
        m_fillerSize = sizeOf(m_mount + "/filler");
    }
    void TearDown() override
    {
        if (m_mounted) {
            // A lazy detach works even while something on the mount is still open, and it comes
            // before m_dir is destroyed and deletes the folder underneath.
            EXPECT_EQ(umount2(m_mount.constData(), MNT_DETACH), 0) << std::strerror(errno);
        }
    }
    void expectUntouched()
    {
        EXPECT_EQ(readFile(m_mount + "/keep"), QByteArray(1000, 'k'));
        EXPECT_EQ(sizeOf(m_mount + "/filler"), m_fillerSize);
    }

    QTemporaryDir m_dir;
    QByteArray m_mount;
    bool m_mounted = false;
    qint64 m_fillerSize = 0;
};

TEST_F(FullFileSystem, AShredReportsWhatItDid)
{
    const CliRun run = brindle({"shred", "--level", "1", m_mount + "/secret", m_mount + "/tree"}, m_mount);
    const bool gone = sizeOf(m_mount + "/secret") < 0 && sizeOf(m_mount + "/tree") < 0;
    // Either outcome passes as long as it is told truly: exit code 0 exactly when both items are
    // gone, an error text otherwise.
    EXPECT_EQ(run.exitCode == 0, gone) << run.out.constData() << run.err.constData();
    if (!gone) {
        EXPECT_FALSE(run.err.isEmpty()) << "a failure without a reason";
    }
    for (const QByteArray& path : {m_mount + "/secret", m_mount + "/tree"}) {
        const bool reportedErased = run.out.contains("Erased\t" + path + '\n');
        EXPECT_EQ(reportedErased, sizeOf(path) < 0) << path.constData();
    }
    expectUntouched();
}

TEST_F(FullFileSystem, ARemovalReportsWhatItDid)
{
    QString error;
    const exec::FileRemoval::Result result = exec::FileRemoval::remove(m_mount, m_mount + "/tree", &error);
    EXPECT_EQ(result == exec::FileRemoval::Result::Removed, sizeOf(m_mount + "/tree") < 0)
        << error.toStdString();
    // Unlike the shred, only success passes here.
    EXPECT_EQ(result, exec::FileRemoval::Result::Removed) << "removal needs no space";
    expectUntouched();
}

} // namespace
