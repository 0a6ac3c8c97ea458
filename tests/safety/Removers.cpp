// The removers the safety suite runs, one small adapter each.

#include "tests/safety/ChosenSetRemover.h"

#include "base/Log.h"
#include "exec/AdminAuthorization.h"
#include "exec/FastCleanFileNode.h"
#include "exec/FileRemoval.h"
#include "platform/RemoveTree.h"
#include "platform/SafeTree.h"
#include "platform/linux/AdminRemoveProtocol.h"
#include "platform/linux/LinuxJunkCleanup.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/exec/FakeAuthorization.h"
#include "tests/support/FakePlatform.h"
#include "tools/browser/BrowserCatalogue.h"
#include "tools/largefiles/TreeItemRemoval.h"
#include "tools/shredder/RemoveFileAndFolder.h"
#include "tools/uninstall/UninstallRemover.h"

#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Srm passes it to posix_spawn so that srm runs with
// the test's environment.
extern char** environ;

#include <gtest/gtest.h>

#include <optional>

namespace safety {
namespace {

// Copies by length and without decoding, so a name that is not valid UTF-8 reaches the remover
// byte for byte.
QByteArray qbytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A per-item remover from one function.
class EachItem : public ChosenSetRemover {
public:
    using Remove = std::function<bool(const std::string& location, const std::string& item)>;
    // The anchored flag only announces what the function does; the function itself must really use
    // the location it is given when this is true.
    explicit EachItem(Remove remove, bool anchored = false)
        : m_remove(std::move(remove)), m_anchored(anchored)
    {
    }
    bool anchoredAtLocation() const override { return m_anchored; }
    RemovalReport remove(const std::string& location, const std::vector<std::string>& chosen) override
    {
        RemovalReport report;
        // One failure does not end the run: each item gets its own answer, at the same index as in
        // the chosen list.
        for (const std::string& item : chosen)
            report.removed.push_back(m_remove(location, item));
        return report;
    }

private:
    Remove m_remove;
    bool m_anchored;
};

// The freedesktop.org trash places with the remover's home trash.
void useTrashHome(const ChosenSetRemover& remover)
{
    // The places are set on the platform that is current at this moment, which is why Uninstall
    // installs its fake platform first. The home is captured by value, since the callback is used
    // after this function returns; setTrashHome() therefore has to be called before remove().
    platform::current().setTrashPlaces([home = remover.trashHome()] {
        platform::TrashMove::Places places = platform::linuxTrashPlaces(QString());
        places.home = home;
        return places;
    });
}

// The move to the trash, into the fixture's home trash (outside the checked folder).
class TrashMove : public EachItem {
public:
    using EachItem::EachItem;
    bool movesWhole() const override { return true; }
    RemovalReport remove(const std::string& location, const std::vector<std::string>& chosen) override
    {
        // Set on each run, because the places belong to the shared platform and not to this
        // remover.
        useTrashHome(*this);
        return EachItem::remove(location, chosen);
    }
};

std::unique_ptr<ChosenSetRemover> trashMove(bool anchored)
{
    // The flag is used twice: inside the function to pick the call that starts from the location,
    // and in the base class to tell the suite so. The two must agree.
    return std::make_unique<TrashMove>(
        [anchored](const std::string& location, const std::string& item) {
            const auto result = anchored ? exec::FileRemoval::trash(qbytes(location), qbytes(item))
                                         : exec::FileRemoval::trash(qbytes(item));
            // Any result other than Removed is reported as not gone.
            return result == exec::FileRemoval::Result::Removed;
        },
        anchored);
}

// The junk cleaner's and duplicate finder's two-stage removal; the rights stage is a fake that
// removes nothing and says so, so whatever is reported gone went by the plain stage.
class TwoStage : public ChosenSetRemover {
public:
    explicit TwoStage(bool anchored) : m_anchored(anchored) {}
    bool anchoredAtLocation() const override { return m_anchored; }
    RemovalReport remove(const std::string& location, const std::vector<std::string>& chosen) override
    {
        FakeAuthorization rights;
        // Each item is entered as failing before the first removal starts, so the rights stage can
        // never be what made an item disappear.
        for (const std::string& item : chosen)
            rights.failing.insert(qbytes(item));
        // Holds a pointer to the fake, which is declared earlier and so is destroyed later.
        AdminAuthorization admin(&rights);
        RemovalReport report;
        for (const std::string& item : chosen) {
            report.removed.push_back(m_anchored ? admin.synFastRemovePath(qbytes(location), qbytes(item))
                                                : admin.synFastRemovePath(qbytes(item)));
        }
        return report;
    }

private:
    bool m_anchored;
};

// The junk clean's removal of items found below a place of its table, as the clean calls it; no
// administrator rights, so whatever is reported gone went by the plain stage.
class JunkClean : public ChosenSetRemover {
public:
    bool anchoredAtLocation() const override { return true; }
    RemovalReport remove(const std::string& location, const std::vector<std::string>& chosen) override
    {
        // The fakes go in before the cleaner is first asked for, so that a run does not depend on
        // the platform an earlier test left behind.
        fake::installPlatform();
        RemovalReport report;
        for (const std::string& item : chosen)
            report.removed.push_back(
                FastCleanFileNode::shareInstall()->removeFile(qbytes(location), qbytes(item)));
        return report;
    }
};

// The uninstaller's removal of related files, records in list order on its own thread, as the
// confirmation window starts it; the rights stage is the platform's unavailable one.
class Uninstall : public ChosenSetRemover {
public:
    explicit Uninstall(bool toTrash = false) : m_toTrash(toTrash) {}
    bool keepsPathsAsText() const override { return true; }
    bool movesWhole() const override { return m_toTrash; }
    RemovalReport remove(const std::string&, const std::vector<std::string>& chosen) override
    {
        fake::installPlatform();
        if (m_toTrash)
            useTrashHome(*this);
        // Collects the items reported as removed. The reports can come from the remover's own
        // thread, hence the mutex. The raw pointers stay valid as keys because the records list
        // below holds the items until the report is made.
        struct Reports : AsMDeleteExecutorDelegate {
            QMutex mutex;
            QSet<const DeletableItem*> removed;
            void deleteRelatedFile(const std::shared_ptr<DeletableItem>& item) override
            {
                QMutexLocker lock(&mutex);
                removed.insert(item.get());
            }
        } reports;
        QList<AMAppItemPtr> records;
        for (const std::string& item : chosen) {
            records.append(std::make_shared<AMAppItem>());
            // The path becomes text here, so a name that is not UTF-8 cannot be turned back into
            // its original bytes. This is what keepsPathsAsText() tells the suite.
            records.back()->setPath(QFile::decodeName(qbytes(item)));
        }
        {
            // The delegate and the trash setting are in place before the work starts. The wait and
            // the end of this block ensure that the thread is done, so the set can be read below
            // without the lock.
            UninstallRemover remover;
            remover.setDelegate(&reports);
            remover.setMovesToTrash(m_toTrash);
            remover.executeDelete(records);
            remover.waitForDone();
        }
        RemovalReport report;
        // Looked up by record, so the answers follow the chosen order whatever the order of the
        // reports.
        for (const AMAppItemPtr& record : records)
            report.removed.push_back(reports.removed.contains(record.get()));
        return report;
    }

private:
    bool m_toTrash;
};

// The privileged removal helper, run directly (as whoever runs the tests).
class Helper : public ChosenSetRemover {
public:
    bool inProcess() const override { return false; }
    RemovalReport remove(const std::string&, const std::vector<std::string>& chosen) override
    {
        QProcess helper;
        helper.setWorkingDirectory(QStringLiteral("/tmp"));
        helper.start(QDir(BRINDLE_RESOURCE_DIR).filePath(platform::adminremove::kHelperName), {});
        RemovalReport report;
        EXPECT_TRUE(helper.waitForStarted());
        // Reads one answer without its newline. The loop is needed because data can arrive in
        // pieces smaller than a line. Each wait lasts up to 120000 ms, two minutes; after that the
        // text returned equals neither the ready line nor the success line, so silence counts as
        // not removed.
        auto line = [&] {
            while (!helper.canReadLine()) {
                if (!helper.waitForReadyRead(120000))
                    return QByteArray("(no answer)");
            }
            return helper.readLine().chopped(1);
        };
        // The greeting has to be read before the first request, or each later answer would be
        // matched to the wrong item.
        EXPECT_EQ(line(), platform::adminremove::kReady);
        for (const std::string& item : chosen) {
            // A zero byte ends each path because it is the one byte a path cannot contain; a
            // newline in a name therefore passes intact. The answer is read before the next path
            // is sent, which keeps requests and answers paired.
            helper.write(qbytes(item) + '\0');
            report.removed.push_back(line() == platform::adminremove::kOk);
        }
        // The end of its input tells the helper that no more paths follow, so it can exit and the
        // wait below can succeed.
        helper.closeWriteChannel();
        EXPECT_TRUE(helper.waitForFinished());
        return report;
    }
};

// Emptying the freedesktop trash whose files/ folder is the location.
class TrashEmptying : public ChosenSetRemover {
public:
    bool takesWholeLocation() const override { return true; }
    RemovalReport remove(const std::string& location, const std::vector<std::string>& chosen) override
    {
        fake::Installed fakes = fake::installPlatform();
        // The emptying takes no path of its own; it finds the folder through the junk locations,
        // so the fixture's location is put in there.
        fakes.junkLocations->categories[3] = {{qbytes(location), platform::JunkLocation::Folder}};
        // sizeof counts the closing zero byte too: 7 - 1 = 6 characters are cut, so "/tmp/x/files"
        // becomes "/tmp/x".
        const QString trash = QFile::decodeName(qbytes(location)).chopped(int(sizeof("/files") - 1));
        // The call returns the trash it emptied, so success means getting exactly this folder
        // back.
        const bool emptied = platform::LinuxJunkCleanup().emptyTrash() == trash;
        // There is one answer for the whole set. It is repeated for each chosen item, and the
        // false marks the report as not per item.
        return {std::vector<bool>(chosen.size(), emptied), false};
    }
};

// The shredder's engine with the real srm, one run over the chosen set as the screen starts it.
class Shredder : public ChosenSetRemover {
public:
    RemovalReport remove(const std::string&, const std::vector<std::string>& chosen) override
    {
        // The resource folder is passed along so that the engine finds the real srm in it.
        fake::Installed fakes = fake::installPlatform(QStringLiteral(BRINDLE_RESOURCE_DIR));
        fakes.defaults->values.insert("EraserTimes", 1);
        FileObjList records;
        for (const std::string& item : chosen)
            records.append(FileObj::fileObjWithBytes(qbytes(item)));
        struct Waiter : RemoveFileAndFolderDelegate {
            // Empty until the engine reports its end, which keeps "not finished" apart from
            // "finished with an empty list".
            std::optional<FileObjList> end;
            void removeObjEnd(const FileObjList& processed) override { end = processed; }
        } waiter;
        Log::Capture quiet; // a line per entry
        // Declared after the waiter, so it is destroyed while its delegate still exists.
        RemoveFileAndFolder engine;
        engine.setDelegate(&waiter);
        engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(records));
        // Waits with the event loop running, so that the engine's events are still handled
        // meanwhile. The limit is 600000 ms, ten minutes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return waiter.end.has_value(); }, 600000));
        RemovalReport report;
        // The engine works on a list derived from the records, so its result is matched back to
        // them here, giving one answer per chosen item. After a timeout an empty list stands in
        // for the result.
        for (const FileObjPtr& record :
             RemoveFileAndFolder::checkErased(records, waiter.end.value_or(FileObjList{})))
            report.removed.push_back(RemoveFileAndFolder::isRemoved(record));
        return report;
    }
};

// The srm executable on each chosen item, its exact bytes as the argument. Gone is what it says:
// success, or only "other names use its data" (the name went, the shared data stayed).
class Srm : public ChosenSetRemover {
public:
    bool inProcess() const override { return false; }
    bool relativeToWorkingFolder() const override { return true; }
    RemovalReport remove(const std::string&, const std::vector<std::string>& chosen) override
    {
        RemovalReport report;
        for (const std::string& item : chosen) {
            int err[2];
            // Close-on-exec keeps both pipe ends out of srm. The copy made as its standard error
            // does not inherit the flag and stays open.
            EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            // The arguments have to be modifiable character arrays, hence the string copies. No
            // shell is involved, so spaces, quotes or newlines in the path need no escaping.
            std::string program = BRINDLE_RESOURCE_DIR "/srm", flag = "-fsrz", path = item;
            char* argv[] = {program.data(), flag.data(), path.data(), nullptr};
            pid_t pid = 0;
            const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&actions);
            // The reading below ends only when no write end is open any more; keeping this one
            // would make it wait for ever.
            close(err[1]);
            std::string said;
            char buffer[4096];
            // The pipe is emptied before waiting for the exit: with a full pipe srm would block on
            // writing and never end.
            for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
                said.append(buffer, size_t(n));
            close(err[0]);
            // This start value does not read as a normal exit, so a failed spawn is reported as
            // not removed.
            int status = -1;
            if (spawned == 0)
                waitpid(pid, &status, 0);
            // Exit code 1 alone is not enough: srm must also have said something, and each line of
            // it must be the shared-data message. One line about anything else makes the item
            // count as not removed.
            bool onlyDataKept = WIFEXITED(status) && WEXITSTATUS(status) == 1 && !said.empty();
            for (size_t start = 0; onlyDataKept && start < said.size();) {
                const size_t end = said.find('\n', start);
                onlyDataKept =
                    said.substr(start, end - start).find("other names use its data") != std::string::npos;
                // A last line without a newline jumps to the end; adding 1 to npos would wrap to 0
                // and start the scan again.
                start = end == std::string::npos ? said.size() : end + 1;
            }
            report.removed.push_back((WIFEXITED(status) && WEXITSTATUS(status) == 0) || onlyDataKept);
        }
        return report;
    }
};

// Splits the part of item after location into its names, dropping empty ones. The item must begin
// with location and a slash, as only the length is used. With "/t/loc" and "/t/loc/a//b" the scan
// starts at index 7 and gives "a" and "b"; an item equal to location gives an empty list.
std::vector<std::string> below(const std::string& location, const std::string& item)
{
    std::vector<std::string> parts;
    size_t start = location.size() + 1;
    while (start <= item.size()) {
        size_t end = item.find('/', start);
        if (end == std::string::npos)
            end = item.size();
        if (end > start)
            parts.push_back(item.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

const std::vector<RemoverRow>& removers()
{
    // Built once and kept for the whole run, so the returned reference stays valid. The rows hold
    // makers and not removers, so each call gives a fresh object with no trash home or other state
    // from an earlier test.
    static const std::vector<RemoverRow> rows{
        {"SafeTreeRemoveTree",
         [] {
             return std::make_unique<EachItem>([](const std::string&, const std::string& item) {
                 const auto outcome = platform::SafeTree::removeTree(item);
                 // A run without errors is not enough; the chosen item itself must be reported as
                 // removed too.
                 return outcome.ok() && outcome.chosenRemoved;
             });
         }},
        {"RemoveTree",
         [] {
             return std::make_unique<EachItem>([](const std::string&, const std::string& item) {
                 std::string error;
                 return platform::removeTree(item, true, &error);
             });
         }},
        {"PlainRemoval",
         [] {
             return std::make_unique<EachItem>([](const std::string&, const std::string& item) {
                 return exec::FileRemoval::removeItem(qbytes(item));
             });
         }},
        {"TwoStageRemoval",
         [] {
             return std::make_unique<TwoStage>(false);
         }},
        {"TwoStageRemovalBelowLocation",
         [] {
             return std::make_unique<TwoStage>(true);
         }},
        {"JunkClean",
         [] {
             return std::make_unique<JunkClean>();
         }},
        {"LargeFileRemoval",
         [] {
             return std::make_unique<EachItem>(
                 [](const std::string& location, const std::string& item) {
                     // This removal takes the location and the single names below it, not a full
                     // path, so the item is split first.
                     QList<QByteArray> components;
                     for (const std::string& c : below(location, item))
                         components.append(qbytes(c));
                     QString error;
                     return TreeItemRemoval::removeItem(qbytes(location), components, &error);
                 },
                 true);
         }},
        {"UninstallRelatedFiles",
         [] {
             return std::make_unique<Uninstall>();
         }},
        {"TrashMove", [] { return trashMove(false); }},
        {"TrashMoveBelowLocation", [] { return trashMove(true); }},
        {"UninstallRelatedFilesToTrash",
         [] {
             return std::make_unique<Uninstall>(true);
         }},
        {"BrowserCleaner",
         [] {
             return std::make_unique<EachItem>([](const std::string&, const std::string& item) {
                 return BrowserCatalogue::deleteFileWithPath(qbytes(item));
             });
         }},
        {"AdminRemoveHelper",
         [] {
             return std::make_unique<Helper>();
         }},
        {"TrashEmptying",
         [] {
             return std::make_unique<TrashEmptying>();
         }},
        {"Shredder",
         [] {
             return std::make_unique<Shredder>();
         }},
        {"Srm",
         [] {
             return std::make_unique<Srm>();
         }},
    };
    return rows;
}

} // namespace safety
