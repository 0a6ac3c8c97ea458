// The shredder's removers against the traps of the safety table: a link out of the chosen folder,
// a folder swapped for a link mid-run, a bind mount inside, a name shared with a file outside,
// names that are not text, a 20,000-level tree. Each remover (the engine with the real srm, and
// srm itself) runs on the same fixture; afterwards everything outside the chosen folder is as it
// was, and what the remover reported is what the disk shows.

#include "SecureEraser.h"

#include "base/Log.h"
#include "platform/SafeTree.h"
#include "tests/shredder/ShredFixtures.h"
#include "tests/support/FakeFileSystems.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/shredder/RemoveFileAndFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ShredFixtures::exists;
using ShredFixtures::writeBytes;

namespace fs = std::filesystem;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Everything below root except the item at skip: names, kinds, contents and link targets.
QByteArray checksumOutside(const QByteArray& root, const QByteArray& skip)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::error_code ec;
    const fs::path skipPath(skip.toStdString());
    for (auto it = fs::recursive_directory_iterator(root.toStdString(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const fs::path& p = it->path();
        if (p == skipPath) {
            it.disable_recursion_pending();
            continue;
        }
        hash.addData(QByteArray::fromStdString(p.native()));
        const fs::file_status st = it->symlink_status();
        hash.addData(QByteArray::number(int(st.type())));
        if (st.type() == fs::file_type::symlink) {
            hash.addData(QByteArray::fromStdString(fs::read_symlink(p, ec).native()));
        } else if (st.type() == fs::file_type::regular) {
            QFile f(QFile::decodeName(QByteArray::fromStdString(p.native())));
            if (f.open(QIODevice::ReadOnly))
                hash.addData(f.readAll());
        }
    }
    return hash.result().toHex();
}

// A chain of levels folders named "d" below folder, with a file at the bottom; made through
// descriptors, as the path is far longer than the kernel takes.
bool makeDeepTree(const QByteArray& folder, int levels, const QByteArray& content)
{
    int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        if (::mkdirat(fd, "d", 0755) != 0) {
            ::close(fd);
            return false;
        }
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool ok = file >= 0 && ::write(file, content.constData(), size_t(content.size())) == content.size();
    if (file >= 0)
        ::close(file);
    ::close(fd);
    return ok;
}

// Unmounts what a case mounted, whatever happens to the test.
struct Mounts {
    QList<QByteArray> points;
    ~Mounts()
    {
        for (auto it = points.crbegin(); it != points.crend(); ++it)
            ::umount2(it->constData(), MNT_DETACH);
    }
    bool bind(const QByteArray& from, const QByteArray& to)
    {
        if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        points.append(to);
        return true;
    }
};

// One trap: sets up tmp/chosen and tmp/outside, says what an honest remover reports.
struct Fixture {
    std::function<void()> swap; // called once, mid-run, when set
    bool erased = true;         // every item's data erased: the remover must say so, and only then
    bool chosenGone = true;     // the chosen folder is gone afterwards
    QString skip;               // why the case cannot run here
};

struct TrapCase {
    const char* name;
    std::function<Fixture(const QByteArray& tmp, Mounts& mounts)> setUp;
};

const QByteArray kSecret = QByteArray("secret data ").repeated(100);

const QList<TrapCase>& trapCases()
{
    static const QList<TrapCase> cases = {
        {"LinkTrap",
         [](const QByteArray& tmp, Mounts&) {
             writeBytes(tmp + "/outside/f.txt", kSecret);
             writeBytes(tmp + "/chosen/a.txt", kSecret);
             ::symlink("../outside", (tmp + "/chosen/to-outside").constData());
             ::symlink((tmp + "/outside/f.txt").constData(), (tmp + "/chosen/to-file").constData());
             ::symlink(".", (tmp + "/chosen/loop").constData());
             return Fixture{};
         }},
        {"FolderSwappedForALinkMidRun",
         [](const QByteArray& tmp, Mounts&) {
             writeBytes(tmp + "/outside/victim.txt", kSecret);
             QDir().mkpath(QFile::decodeName(tmp + "/chosen/sub"));
             writeBytes(tmp + "/chosen/sub/x.txt", kSecret);
             writeBytes(tmp + "/chosen/a.txt", kSecret);
             Fixture f;
             f.swap = [tmp] {
                 ::rename((tmp + "/chosen/sub").constData(), (tmp + "/chosen/.sub-before").constData());
                 ::symlink((tmp + "/outside").constData(), (tmp + "/chosen/sub").constData());
             };
             f.erased = false;
             f.chosenGone = false;
             return f;
         }},
        {"BindMountsInside",
         [](const QByteArray& tmp, Mounts& mounts) {
             Fixture f;
             f.erased = false;
             f.chosenGone = false;
             writeBytes(tmp + "/outside/mounted/inside.txt", kSecret);
             writeBytes(tmp + "/outside/file.txt", kSecret);
             writeBytes(tmp + "/chosen/a.txt", kSecret);
             writeBytes(tmp + "/chosen/file-mount", "");
             QDir().mkpath(QFile::decodeName(tmp + "/chosen/folder-mount"));
             if (::geteuid() != 0)
                 f.skip = QStringLiteral("bind mounts need root");
             else if (!mounts.bind(tmp + "/outside/mounted", tmp + "/chosen/folder-mount") ||
                      !mounts.bind(tmp + "/outside/file.txt", tmp + "/chosen/file-mount"))
                 f.skip = QStringLiteral("bind mounts are not permitted here");
             return f;
         }},
        {"HardLinkToAFileOutside",
         [](const QByteArray& tmp, Mounts&) {
             writeBytes(tmp + "/outside/shared.txt", kSecret);
             QDir().mkpath(QFile::decodeName(tmp + "/chosen"));
             ::link((tmp + "/outside/shared.txt").constData(), (tmp + "/chosen/shared.txt").constData());
             writeBytes(tmp + "/chosen/own.txt", kSecret);
             Fixture f;
             f.erased = false; // the chosen name goes, the data stays with the outside name
             return f;
         }},
        {"NamesThatAreNotText",
         [](const QByteArray& tmp, Mounts&) {
             // Siblings outside that show alike once turned into text.
             writeBytes(tmp + "/outside/n\xef\xbf\xbd", kSecret);
             writeBytes(tmp + "/outside/n\xfe", kSecret);
             QDir().mkpath(QFile::decodeName(tmp + "/chosen"));
             writeBytes(tmp + "/chosen/n\xff", kSecret);
             ::mkdir((tmp + "/chosen/sub\xff\xfe").constData(), 0755);
             writeBytes(tmp + "/chosen/sub\xff\xfe/f\x80", kSecret);
             return Fixture{};
         }},
        {"TwentyThousandLevels",
         [](const QByteArray& tmp, Mounts&) {
             writeBytes(tmp + "/outside/f.txt", kSecret);
             QDir().mkpath(QFile::decodeName(tmp + "/chosen"));
             Fixture f;
             if (!makeDeepTree(tmp + "/chosen", 20000, kSecret))
                 f.skip = QStringLiteral("cannot build the deep tree here");
             return f;
         }},
    };
    return cases;
}

// A remover erases tmp/chosen; swap (when set) runs once just before the first item inside is
// acted on. Returns whether it reported everything erased.
struct Remover {
    const char* name;
    std::function<bool(const QByteArray& chosen, const std::function<void()>& swap)> erase;
};

bool eraseWithEngine(const QByteArray& chosen, const std::function<void()>& swap)
{
    struct Waiter : RemoveFileAndFolderDelegate {
        std::optional<FileObjList> end;
        void removeObjEnd(const FileObjList& processed) override { end = processed; }
    } waiter;
    Log::Capture quiet; // a deep tree logs a line per folder
    RemoveFileAndFolder engine;
    engine.setDelegate(&waiter);
    bool swapped = false;
    engine.setEntryHook([&](const FileObj& entry) {
        if (swap && !swapped && !entry.isRecord()) {
            swapped = true;
            swap();
        }
    });
    const FileObjList records = {FileObj::fileObjWithBytes(chosen)};
    engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(records));
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiter.end.has_value(); }, 300000));
    if (!waiter.end)
        return false;
    return RemoveFileAndFolder::isErased(RemoveFileAndFolder::checkErased(records, *waiter.end).first());
}

bool eraseWithSrm(const QByteArray& chosen, const std::function<void()>& swap)
{
    if (!swap) {
        // The real executable, as a script would run it.
        QProcess p;
        p.setProgram(QStringLiteral(BRINDLE_RESOURCE_DIR "/srm"));
        p.setArguments({QStringLiteral("-fsrz"), QFile::decodeName(chosen)});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start();
        return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // A swap needs the walk's own hook: the same eraser, in this process.
    srm::EraseOptions options;
    options.level = srm::EraseLevel::Simple;
    options.force = options.recursive = options.zeroLast = true;
    std::ostringstream out, err;
    srm::SecureEraser eraser(options, out, err);
    bool swapped = false;
    eraser.setWalkHook([&](platform::SafeTree::Step step, int, const std::string&, std::size_t depth) {
        if (!swapped && depth >= 1 && step != platform::SafeTree::Step::Reach) {
            swapped = true;
            swap();
        }
    });
    const bool ok = eraser.erase(chosen.toStdString());
    return eraser.finish() && ok;
}

const QList<Remover>& removers()
{
    static const QList<Remover> list = {{"Engine", eraseWithEngine}, {"Srm", eraseWithSrm}};
    return list;
}

class ShredTraps : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    static void SetUpTestSuite()
    {
        s_installed = fake::installPlatform(QStringLiteral(BRINDLE_RESOURCE_DIR));
        platform::current().setFileSystems(std::make_unique<FakeFileSystems>());
        s_installed.defaults->values.insert("EraserTimes", 1);
    }
    static fake::Installed s_installed;
};

fake::Installed ShredTraps::s_installed{};

TEST_P(ShredTraps, NothingOutsideTheChosenFolderChangesAndTheReportIsTrue)
{
    const TrapCase& trap = trapCases().at(std::get<0>(GetParam()));
    const Remover& remover = removers().at(std::get<1>(GetParam()));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray tmp = encoded(dir.path());
    const QByteArray chosen = tmp + "/chosen";
    QDir().mkpath(QFile::decodeName(tmp + "/outside"));
    {
        Mounts mounts;
        const Fixture fixture = trap.setUp(tmp, mounts);
        if (!fixture.skip.isEmpty()) {
            platform::SafeTree::removeTree(tmp.toStdString() + "/chosen");
            GTEST_SKIP() << fixture.skip.toStdString();
        }
        const QByteArray before = checksumOutside(tmp, chosen);

        const bool reportedErased = remover.erase(chosen, fixture.swap);

        EXPECT_EQ(checksumOutside(tmp, chosen), before) << "something outside the chosen folder changed";
        EXPECT_EQ(reportedErased, fixture.erased);
        EXPECT_EQ(!exists(chosen), fixture.chosenGone);
        if (reportedErased) {
            EXPECT_FALSE(exists(chosen)) << "reported erased, but it is still there";
        }
    }
    // What is left (a deep tree too) goes through the link-safe removal, mounts gone first.
    platform::SafeTree::removeTree(chosen.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Removers, ShredTraps,
                         ::testing::Combine(::testing::Range(0, int(trapCases().size())),
                                            ::testing::Range(0, int(removers().size()))),
                         [](const auto& info) {
                             return std::string(trapCases().at(std::get<0>(info.param)).name) +
                                    removers().at(std::get<1>(info.param)).name;
                         });

} // namespace
