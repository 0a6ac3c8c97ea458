// What each tool's scan, cancel and clean cycle leaves behind: after a hundred cycles of each, as
// many open descriptors and threads as before (one warm-up cycle first, so lazily started shared
// pools and caches are already there). Engines run in this process, as the screens run them.

#include "base/Log.h"
#include "base/TreeSize.h"
#include "base/WorkPool.h"
#include "exec/FastCleanFileNode.h"
#include "platform/JunkLocations.h"
#include "platform/linux/LinuxJunkCleanup.h"
#include "tests/stress/StressFixture.h"
#include "tests/support/FakePlatform.h"
#include "tools/duplicates/duplicateFind.h"
#include "tools/junk/FastCleanScanFile.h"
#include "tools/largefiles/EumeRoot.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/RootNodeArr.h"
#include "tools/largefiles/TreeItemRemoval.h"
#include "tools/shredder/RemoveFileAndFolder.h"
#include "tools/uninstall/UninstallRemover.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

using namespace stress;

constexpr int kCycles = 100;

// A fresh small tree for every cycle: a few folders and files, two of them identical.
QByteArray makeTree(const QByteArray& root)
{
    // root must not exist yet, since makeFolder makes one level and fails on a folder that is
    // there; each caller passes a new name.
    makeFolder(root);
    makeFolder(root + "/a");
    makeFolder(root + "/a/b");
    writeFile(root + "/a/one", QByteArray(2000, '1'));
    writeFile(root + "/a/b/two", QByteArray(2000, '1'));
    writeFile(root + "/three", QByteArray(500, '3'));
    return root;
}

// Threads that end on their own (detached workers handing over their last change) may still be
// on their way out when the cycle returns: give them the processor until they are gone, a bounded
// number of times.
int settled(int (*count)(), int expected)
{
    // A count already at or below expected returns at once; one that stays above is returned as it
    // stands after 100000 yields, for the caller's check to fail on.
    int now = count();
    for (int i = 0; i < 100000 && now > expected; ++i) {
        sched_yield();
        now = count();
    }
    return now;
}

// One row per tool: the test calls run on a fresh tree each time, and tool also becomes the end of
// the test's name.
struct Cycle {
    const char* tool;
    std::function<void(const QByteArray& root)> run; // scan, cancel and clean below root
};

const std::vector<Cycle>& cycles()
{
    static const std::vector<Cycle> all{
        {"junk",
         [](const QByteArray& root) {
             fake::Installed fakes = fake::installPlatform();
             fakes.junkLocations->categories[0] = {{root, platform::JunkLocation::Folder}};
             FastCleanScanFile scanner;
             // The hook holds scanner by reference and would stop the second scan too, so it is
             // cleared before that scan and before scanner is gone.
             TreeSize::setTestHook([&](int, const char*) { scanner.setBeStop(true); });
             scanner.beginScan(); // stopped at the first category boundary
             TreeSize::setTestHook({});
             const QList<TCTreeNodePtr> categories = scanner.beginScan();
             for (const TCTreeNodePtr& item : categories[0]->detailChildren)
                 EXPECT_TRUE(FastCleanFileNode::shareInstall()->removeFile(root, item->nativePath));
         }},
        {"duplicates",
         [](const QByteArray& root) {
             {
                 // The inner block destroys the stopped search before the full one starts, so
                 // tearing down a stopped search is part of every cycle.
                 duplicateFind stopped;
                 stopped.setThreadCount(3);
                 stopped.setReadHook([&](const QByteArray&) { stopped.stopSearch(); });
                 stopped.searchDuplicateFileAtPath(root, 0);
             }
             duplicateFind search;
             search.setThreadCount(3);
             search.searchDuplicateFileAtPath(root, 0);
             duplicateFind::FileList found;
             search.getAllDuplicateFile(found);
             // a/one and a/b/two hold the same 2000 bytes; three has 500 bytes and no twin.
             EXPECT_EQ(found.size(), 2);
             if (!found.isEmpty()) {
                 EXPECT_TRUE(
                     FastCleanFileNode::shareInstall()->removeFile(root, found.first()->filePathName));
             }
         }},
        {"large files",
         [](const QByteArray& root) {
             {
                 // nodes is declared before scan and so destroyed after it: the scan is given a
                 // pointer to the array it fills.
                 RootNodeArr nodes;
                 EumeRoot scan;
                 scan.setThreadCount(3);
                 scan.setEntryHook([&](const QByteArray&) { scan.treeOperator()->stopScan(); });
                 scan.eumeAllRootFileNodeWithRootArr(&nodes, root);
                 scan.waitForFinished();
             }
             RootNodeArr nodes;
             EumeRoot scan;
             scan.setThreadCount(3);
             scan.eumeAllRootFileNodeWithRootArr(&nodes, root);
             scan.waitForFinished();
             // A fatal assertion returns from this lambda only; it keeps at(0) from reading an
             // empty array, and the failure ends the loop of cycles.
             ASSERT_GT(nodes.count(), 0);
             QString error;
             EXPECT_TRUE(TreeItemRemoval::removeItem(root, nodes.at(0)->componentsBelowRoot(), &error))
                 << error.toStdString();
         }},
        {"shredder",
         [](const QByteArray& root) {
             fake::Installed fakes = fake::installPlatform(QStringLiteral(BRINDLE_RESOURCE_DIR));
             fakes.defaults->values.insert("EraserTimes", 1);
             struct Waiter : RemoveFileAndFolderDelegate {
                 // An optional, so that an end with an empty list still counts as an end.
                 std::optional<FileObjList> end;
                 void removeObjEnd(const FileObjList& processed) override { end = processed; }
             } waiter;
             // Declared after waiter, so the engine is destroyed first and its delegate pointer
             // does not outlive the object.
             RemoveFileAndFolder engine;
             engine.setDelegate(&waiter);
             const FileObjList records{FileObj::fileObjWithBytes(root + "/a"),
                                       FileObj::fileObjWithBytes(root + "/three")};
             engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(records));
             // The result is ignored, and how much got erased is not checked: the first run may be
             // cut short anywhere, but its end must still be reported within 60 seconds.
             engine.isCancel();
             EXPECT_TRUE(QTest::qWaitFor([&] { return waiter.end.has_value(); }, 60000));
             // Without the reset the second wait would see the first run's end and return at once.
             waiter.end.reset();
             // three is handed over again on its own, so it must be gone whether or not the first
             // run got to it.
             engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor({records.last()}));
             EXPECT_TRUE(QTest::qWaitFor([&] { return waiter.end.has_value(); }, 60000));
             EXPECT_LT(sizeOf(root + "/three"), 0);
         }},
        {"uninstaller",
         [](const QByteArray& root) {
             fake::installPlatform();
             QList<AMAppItemPtr> records;
             for (const char* name : {"/a", "/three"}) {
                 records.append(std::make_shared<AMAppItem>());
                 records.back()->setPath(QFile::decodeName(root + name));
             }
             UninstallRemover remover;
             remover.executeDelete(records);
             // The check below reads the disk, so the deletion has to be over first.
             remover.waitForDone();
             EXPECT_LT(sizeOf(root + "/a"), 0);
         }},
        {"trash",
         [](const QByteArray& root) {
             fake::Installed fakes = fake::installPlatform();
             makeFolder(root + "/Trash");
             makeFolder(root + "/Trash/files");
             makeFolder(root + "/Trash/info");
             ::rename((root + "/a").constData(), (root + "/Trash/files/a").constData());
             // The info file shares the name of the entry in files, a and a.trashinfo, as the
             // desktop trash layout pairs them.
             writeFile(root + "/Trash/info/a.trashinfo", "[Trash Info]\nPath=/a\n");
             fakes.junkLocations->categories[3] = {{root + "/Trash/files", platform::JunkLocation::Folder}};
             platform::LinuxJunkCleanup().emptyTrash();
             EXPECT_LT(sizeOf(root + "/Trash/files/a"), 0);
         }},
    };
    return all;
}

class ResourceHygiene : public ::testing::TestWithParam<Cycle> {};

TEST_P(ResourceHygiene, AHundredCyclesLeaveNoDescriptorOrThreadBehind)
{
    // In memory where there is some: a hundred erasures each reach the device.
    QTemporaryDir dir(access("/dev/shm", W_OK) == 0
                          ? QStringLiteral("/dev/shm/brindle-stress-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/brindle-stress-XXXXXX"));
    const QByteArray base = QFile::encodeName(dir.path());
    Log::Capture quiet;
    GetParam().run(makeTree(base + "/warm-up"));
    // The shared pool's threads come and go with its work (the shredder flushes the disks there):
    // they are let go at both counts.
    longWorkPool()->waitForDone();
    const int fds = openDescriptors(), tasks = threads();
    // Kept as text now, since what the descriptors refer to at this point cannot be read back once
    // the cycles have run.
    const QByteArray targets = descriptorTargets();
    // A failed warm-up skips the loop and a failed cycle ends it, so one failure is not printed a
    // hundred times.
    for (int i = 0; i < kCycles && !HasFailure(); ++i)
        GetParam().run(makeTree(base + "/cycle" + QByteArray::number(i)));
    longWorkPool()->waitForDone();
    // Fewer than before is fine, more is not: with 12 open at the start, 11 or 12 pass and 13
    // fails once settled gives up waiting.
    EXPECT_LE(settled(&openDescriptors, fds), fds) << "descriptors left open; before:\n"
                                                   << targets.constData() << "after:\n"
                                                   << descriptorTargets().constData();
    EXPECT_LE(settled(&threads, tasks), tasks) << "threads left running";
}

INSTANTIATE_TEST_SUITE_P(Tools, ResourceHygiene, ::testing::ValuesIn(cycles()),
                         [](const ::testing::TestParamInfo<Cycle>& info) {
                             // gtest takes only letters, digits and underscores in these names, so
                             // "large files" becomes large_files.
                             std::string name = info.param.tool;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
