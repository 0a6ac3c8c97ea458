// FIFOs, sockets and device nodes in scanned trees: no scan blocks on them or opens them. The test
// holds each FIFO open for reading and writing itself, so an engine that opened one would not
// block but be seen: inotify reports every open of the watched special files.

#include "base/TreeSize.h"
#include "platform/JunkLocations.h"
#include "tests/stress/StressFixture.h"
#include "tests/support/FakePlatform.h"
#include "tools/duplicates/duplicateFind.h"
#include "tools/junk/FastCleanScanFile.h"
#include "tools/largefiles/EumeRoot.h"
#include "tools/largefiles/RootNodeArr.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

namespace {

using namespace stress;

// SetUp puts the same special files at two depths, in the scan root and in item/deeper; the test
// then runs each scan and asks opened() what happened.
class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = QFile::encodeName(m_dir.path()) + "/scan";
        makeFolder(m_root);
        makeFolder(m_root + "/item");
        makeFolder(m_root + "/item/deeper");
        // Non-blocking, so that opened() ends when the queue is empty instead of waiting for an
        // event.
        m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(m_watch, 0);
        for (const QByteArray& folder : {m_root, m_root + "/item/deeper"}) {
            addFifo(folder + "/fifo");
            addSocket(folder + "/socket");
            if (geteuid() == 0)
                addDevice(folder + "/null-device");
        }
        // Links to them directly in the searched folder, equal in size so a search would compare them.
        ASSERT_EQ(symlink("././././././fifo", (m_root + "/link1").constData()), 0);
        // A link's size is the length of its target: ././././././fifo and item/deeper/fifo are
        // both 16 bytes.
        ASSERT_EQ(symlink("item/deeper/fifo", (m_root + "/link2").constData()), 0);
        writeFile(m_root + "/item/plain", QByteArray(20, 'p'));
    }
    void TearDown() override
    {
        for (int fd : m_heldOpen)
            ::close(fd);
        ::close(m_watch);
    }

    void addFifo(const QByteArray& path)
    {
        ASSERT_EQ(mkfifo(path.constData(), 0644), 0);
        // On Linux opening a FIFO for both reading and writing does not wait for a peer. It comes
        // before watch(), or the fixture's own open would be reported.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC); // never blocks a reader
        ASSERT_GE(fd, 0);
        m_heldOpen.push_back(fd);
        watch(path);
    }
    // Sockets get no watch: opening one by its path fails, so there is no open to report.
    void addSocket(const QByteArray& path)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less leaves room for the ending zero, which the zeroed address already holds.
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(fd, 1), 0);
        m_heldOpen.push_back(fd);
    }
    void addDevice(const QByteArray& path)
    {
        ASSERT_EQ(mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)), 0) << "a null device";
        watch(path);
    }
    void watch(const QByteArray& path)
    {
        // IN_OPEN alone, so reading a file's metadata during a scan is not reported.
        ASSERT_GE(inotify_add_watch(m_watch, path.constData(), IN_OPEN), 0);
    }

    // Whether anything opened a watched file since the last call.
    bool opened()
    {
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        // Events are taken as a plain yes and not decoded; reading until the queue is empty lets
        // the next call start afresh.
        while (::read(m_watch, buffer, sizeof buffer) > 0)
            any = true;
        return any;
    }

    QTemporaryDir m_dir;
    QByteArray m_root;
    int m_watch = -1;
    std::vector<int> m_heldOpen;
};

TEST_F(SpecialFiles, NoScanOpensOrBlocksOnThem)
{
    if (geteuid() != 0)
        std::fprintf(stderr, "device nodes need root (mknod): only FIFOs and sockets are checked\n");
    ASSERT_FALSE(opened());
    const std::vector<std::pair<const char*, std::function<void()>>> scans{
        {"junk scan",
         [&] {
             fake::Installed fakes = fake::installPlatform();
             fakes.junkLocations->categories[0] = {{m_root, platform::JunkLocation::Folder}};
             // Here the special files are named as locations themselves, not found inside a
             // folder.
             fakes.junkLocations->categories[1] = {
                 {m_root + "/item/deeper/fifo", platform::JunkLocation::File},
                 {m_root + "/item/deeper/socket", platform::JunkLocation::Item}};
             const QList<TCTreeNodePtr> categories = FastCleanScanFile().beginScan();
             EXPECT_EQ(categories.size(), 5);
             EXPECT_FALSE(categories[0]->detailChildren.isEmpty());
         }},
        {"tree size",
         [&] {
             // The 20 bytes of item/plain and 16 for each link; folders, FIFOs, sockets and device
             // nodes add nothing.
             EXPECT_EQ(TreeSize::measure(m_root).bytes, 20u + 16u + 16u);
         }},
        {"size tree",
         [&] {
             RootNodeArr nodes;
             EumeRoot scan;
             scan.scanHere(&nodes, m_root);
             // Directly in the scan root are item, fifo, socket, link1 and link2; when run as root
             // the device node makes six.
             EXPECT_GE(nodes.count(), 5);
         }},
        {"duplicate search",
         [&] {
             duplicateFind search;
             search.searchDuplicateFileAtPath(m_root, 0);
             duplicateFind::FileList found;
             search.getAllDuplicateFile(found);
             // plain has no other file of its size, and the two links of 16 bytes, both leading to
             // FIFOs, must not be taken for a pair.
             EXPECT_TRUE(found.isEmpty());
         }},
    };
    for (const auto& [name, scan] : scans) {
        scan();
        // Asked after each scan, which also empties the queue, so an open is blamed on the scan
        // that made it.
        EXPECT_FALSE(opened()) << name << " opened a FIFO or device node";
    }
}

} // namespace
