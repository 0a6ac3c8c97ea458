/*
 * Turns chosen records into an erase list, works through it on a thread of its own and afterwards
 * judges each record by the disk. eraseListFor walks every selected plain folder and lists its
 * contents; benginToTraskWithArr hands the list to a Worker, which walks the records again and,
 * bundles apart, touches only items whose folder, name, device and inode match an entry. Non-empty
 * regular files with a single name go to an srm child. The two threads share the cancel flag and,
 * under a mutex, the child's pid; results return as queued calls ending in finishRun, after which
 * checkErased can settle the final states.
 */
#include "tools/shredder/RemoveFileAndFolder.h"

#include "base/Log.h"
#include "base/WorkPool.h"
#include "platform/Platform.h"
#include "platform/SafeTree.h"
#include "tools/shredder/EraseLevel.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

using platform::SafeTree;

namespace {

// Paths shown in progress and log lines: a very deep entry is shown by its end.
constexpr qsizetype kShownPath = 512;

// The two values postResult writes to an entry's failStr. checkErased compares with kSuccess to
// learn whether anything of a record went.
const QString kSuccess = QStringLiteral("Success");
const QString kFail = QStringLiteral("Fail");

// Copies by length and without decoding, so a file name that is not valid UTF-8 reaches the system
// calls unchanged.
std::string bytes(const QByteArray& b)
{
    return std::string(b.constData(), std::size_t(b.size()));
}

// An error of 0 means there is no system error to add, as when changed() reports a swapped item.
QString describe(SafeTree::Problem problem, int error)
{
    QString text = QString::fromUtf8(SafeTree::describe(problem));
    if (error != 0)
        text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    return text;
}

// Identity and kind of a listed item, from what a walk found.
void takeStat(FileObj* obj, const struct stat& st)
{
    obj->dev = quint64(st.st_dev);
    obj->ino = quint64(st.st_ino);
    obj->links = quint64(st.st_nlink);
    obj->isDir = S_ISDIR(st.st_mode);
    obj->isLink = S_ISLNK(st.st_mode);
}

// The descriptor srm writes its "pass P/N bytes B/T" lines to, as it is told by SRM_PROGRESS_FD.
constexpr int kSrmProgressFd = 3;

// The environment of an srm child: ours, with SRM_PROGRESS_FD naming its progress descriptor.
std::vector<std::string> srmEnvironment()
{
    // An inherited SRM_PROGRESS_FD is left out, so the child finds exactly one. The 16 characters
    // compared include the equals sign, so a longer variable name with the same start is kept.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SRM_PROGRESS_FD=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("SRM_PROGRESS_FD=" + std::to_string(kSrmProgressFd));
    return env;
}

// Reads srm's progress lines as they come; a line that is not one is skipped.
class SrmProgressReader {
public:
    template <typename Report> void feed(const char* data, std::size_t size, Report&& report)
    {
        m_pending.append(data, qsizetype(size));
        qsizetype end;
        // A read can end in the middle of a line or bring several at once. Complete lines are
        // taken off the front and the rest waits in m_pending for the next call.
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            int pass = 0, passes = 0;
            long long done = 0, total = 0;
            // Catches text after the last number: "pass 1/3 bytes 5/10" converts 4 fields and is
            // accepted, while "pass 1/3 bytes 5/10x" converts 5 and is dropped.
            char tail = 0;
            if (std::sscanf(line.constData(), "pass %d/%d bytes %lld/%lld%c", &pass, &passes, &done, &total,
                            &tail) == 4 &&
                pass > 0 && passes >= pass && done >= 0 && total >= done)
                report(pass, passes, quint64(done), quint64(total));
        }
        if (m_pending.size() > 256)
            m_pending.clear(); // no line is that long
    }

private:
    QByteArray m_pending;
};

// Both numbers are needed, as an inode number is unique only within its device. A file replaced by
// another of the same name since the listing is caught here.
bool sameItem(const FileObj& listed, const struct stat& st)
{
    return listed.dev == quint64(st.st_dev) && listed.ino == quint64(st.st_ino);
}

// Lists a chosen folder's contents in erase order: everything inside a folder before the folder.
class ListVisitor : public SafeTree::Visitor {
public:
    ListVisitor(const FileObjPtr& record, FileObjList* out) : m_record(record), m_out(out) {}

    bool enter(const SafeTree::Entry& e) override
    {
        // Depth 0 is the chosen folder itself. It becomes the parent of everything at depth 1 and
        // is not appended, because eraseListFor adds it after the walk.
        if (e.depth == 0) {
            takeStat(m_record.get(), e.st);
            m_stack.assign(1, m_record);
            return true;
        }
        // Cuts off folders left from a deeper branch walked before. The parent at depth - 1
        // survives the resize, and make() reads it.
        m_stack.resize(e.depth + 1);
        m_stack[e.depth] = make(e);
        return true;
    }
    void entry(const SafeTree::Entry& e) override
    {
        if (e.depth > 0)
            m_out->append(make(e));
    }
    // Appending on the way out gives the order the removal needs: a folder x holding a and b is
    // listed as a, b, x, and x can only be removed once it is empty.
    void leave(const SafeTree::Entry& e) override
    {
        if (e.depth > 0)
            m_out->append(m_stack[e.depth]);
    }
    void skipped(const SafeTree::Entry& e, SafeTree::Problem problem, int error) override
    {
        // Listed so that the run says why it stays (and why its folder does).
        if (e.depth == 0)
            return;
        FileObjPtr entry = make(e);
        entry->note = describe(problem, error);
        m_out->append(entry);
    }

private:
    FileObjPtr make(const SafeTree::Entry& e) const
    {
        auto obj = std::make_shared<FileObj>();
        obj->nameBytes = QByteArray(e.name->data(), qsizetype(e.name->size()));
        obj->name = QFile::decodeName(obj->nameBytes);
        // The worker finds entries by this pointer together with the raw name, so the list must
        // carry these very objects, not copies of them.
        obj->parent = m_stack[e.depth - 1];
        // A plain pointer without ownership. checkErased uses it to credit this entry's result to
        // the chosen record.
        obj->record = m_record.get();
        takeStat(obj.get(), e.st);
        obj->size = quint64(e.st.st_size);
        // A directory met inside a chosen folder is typed "Folder" even if its name has a suffix.
        // Only a chosen record can be a directory of another type, which run() removes as a whole.
        obj->type = obj->isDir ? QStringLiteral("Folder") : QFileInfo(obj->name).suffix();
        return obj;
    }

    FileObjPtr m_record;
    FileObjList* m_out;
    std::vector<FileObjPtr> m_stack; // per depth: the folder entry being listed
};

} // namespace

// Runs on the engine's thread: walks each record again, matches what it meets with the erase
// list, and acts on it; results are queued to the engine's owner thread.
class RemoveFileAndFolder::Worker : public SafeTree::Visitor {
public:
    Worker(RemoveFileAndFolder& engine, FileObjList list, QByteArray srm, QByteArray flag)
        : m_engine(engine), m_list(std::move(list)), m_srm(std::move(srm)), m_flag(std::move(flag))
    {
        // Built on the owner's thread before the worker thread starts. Records have no parent and
        // stay out of the name map; find() returns them for depth 0.
        for (const FileObjPtr& entry : std::as_const(m_list)) {
            if (entry->parent)
                m_byParentAndName.insert({entry->parent.get(), entry->nameBytes}, entry);
            // Counts how many names of one file the list holds. A file with three names, two of
            // them listed, starts at 2, and removeSharedName counts down from there.
            if (!entry->isDir && entry->links > 1)
                ++m_namesLeft[{entry->dev, entry->ino}];
        }
    }

    void run()
    {
        // Only records start a walk. What was listed inside one is reached from it through find().
        for (const FileObjPtr& record : std::as_const(m_list)) {
            if (!record->isRecord())
                continue;
            if (m_engine.m_isCancel)
                break;
            m_record = record;
            // begin() sets this when the record itself gets its turn. If the walk ends before that
            // without a stop, the code below reports the failure, so the record does not drop out
            // of the results silently.
            m_recordReached = false;
            const std::string path = bytes(record->path);
            if (record->isDir && record->type != QLatin1String("Folder")) {
                // An application bundle goes as a whole, without srm.
                begin(record);
                const SafeTree::Outcome outcome = SafeTree::removeTree(path);
                result(record, outcome.chosenRemoved, QString::fromStdString(outcome.firstError()));
                continue;
            }
            const SafeTree::Outcome outcome = SafeTree::walk(path, *this);
            if (!m_recordReached && !m_engine.m_isCancel) {
                begin(record);
                blog("rm file fail %@", record->displayPath(kShownPath));
                result(record, false,
                       outcome.chosenMissing ? QStringLiteral("missing")
                                             : QString::fromStdString(outcome.firstError()));
            }
        }
        // Also reached after a stop, so the owner gets its end call for a cancelled run too.
        m_engine.postEnd();
    }

    // ---- the walk ----

    bool enter(const SafeTree::Entry& e) override
    {
        m_listedAt.resize(e.depth + 1);
        m_leftInside.resize(e.depth + 1);
        // Cleared before the checks, so that a refused folder does not leave its earlier sibling's
        // entry at this depth. find() gives nothing below a null folder, and unlisted items are
        // not touched.
        m_listedAt[e.depth] = nullptr;
        const FileObjPtr listed = find(e);
        if (!listed) {
            markLeft(e.depth); // not listed: not ours to touch
            return false;
        }
        if (!sameItem(*listed, e.st)) {
            changed(listed, e.depth);
            return false;
        }
        m_listedAt[e.depth] = listed;
        m_leftInside[e.depth] = false;
        return true;
    }

    void entry(const SafeTree::Entry& e) override
    {
        const FileObjPtr listed = find(e);
        if (!listed) {
            markLeft(e.depth);
            return;
        }
        if (!sameItem(*listed, e.st)) {
            changed(listed, e.depth);
            return;
        }
        if (!eraseFile(listed, e))
            markLeft(e.depth);
    }

    void leave(const SafeTree::Entry& e) override
    {
        const FileObjPtr listed = m_listedAt[e.depth];
        begin(listed);
        // The kernel removes a folder only when it is empty. A file that failed, or one that
        // appeared after the listing, therefore keeps its folder without any check here.
        if (::unlinkat(e.parentFd, e.name->c_str(), AT_REMOVEDIR) == 0) {
            result(listed, true);
            return;
        }
        // Saved at once, because later calls may overwrite errno.
        const int error = errno;
        markLeft(e.depth);
        result(listed, false,
               error == ENOTEMPTY || error == EEXIST ? QStringLiteral("something inside it was not erased")
                                                     : QString::fromLocal8Bit(std::strerror(error)));
    }

    // An item that is also in the list gets a failed result with the reason; an unlisted one is
    // not reported.
    void skipped(const SafeTree::Entry& e, SafeTree::Problem problem, int error) override
    {
        markLeft(e.depth);
        if (const FileObjPtr listed = find(e)) {
            begin(listed);
            result(listed, false, describe(problem, error));
        }
    }

    bool stopRequested() override { return m_engine.m_isCancel; }

private:
    FileObjPtr find(const SafeTree::Entry& e) const
    {
        if (e.depth == 0)
            return m_record;
        const FileObjPtr& folder = m_listedAt[e.depth - 1];
        if (!folder)
            return nullptr;
        // The folder's pointer is part of the key, so files of the same name in two folders stay
        // apart. A name that was not listed yields a null pointer.
        return m_byParentAndName.value({folder.get(), QByteArray(e.name->data(), qsizetype(e.name->size()))});
    }

    void markLeft(std::size_t depth)
    {
        if (depth > 0 && depth - 1 < m_leftInside.size())
            m_leftInside[depth - 1] = true;
    }

    void changed(const FileObjPtr& listed, std::size_t depth)
    {
        markLeft(depth);
        begin(listed);
        result(listed, false, describe(SafeTree::Problem::Changed, 0));
    }

    // Progress and the hook, just before an entry is acted on.
    void begin(const FileObjPtr& entry)
    {
        if (entry == m_record)
            m_recordReached = true;
        // Counts entries across all records, not per record, because postProgress sets the index
        // against the length of the whole list. Each begin() is followed by one result() for the
        // same entry.
        m_engine.postProgress(m_index++, entry);
        blog("-------::%@", entry->displayPath(kShownPath));
        if (m_engine.m_entryHook)
            m_engine.m_entryHook(*entry);
    }

    void result(const FileObjPtr& entry, bool success, const QString& note = QString(), bool dataKept = false)
    {
        m_engine.postResult(entry, success, note, dataKept);
    }

    // A file, link or other non-folder. False when it is still there.
    bool eraseFile(const FileObjPtr& listed, const SafeTree::Entry& e)
    {
        begin(listed);
        const QString shown = listed->displayPath(kShownPath);
        // Only a regular file with content has data to overwrite. Links, empty files, sockets and
        // the like go straight to unlinkat below.
        if (S_ISREG(e.st.st_mode) && e.st.st_size > 0) {
            if (e.st.st_nlink > 1)
                return removeSharedName(listed, e);
            // Flags are cleared through a descriptor of the very item, never by path.
            const int fd = SafeTree::openEntry(e, O_RDONLY | O_NONBLOCK | O_NOCTTY);
            // Neither a file that cannot be opened for reading nor a flag that stays ends the
            // attempt here; what srm achieves decides the result.
            if (fd >= 0) {
                if (!SafeTree::clearProtectiveFlags(fd))
                    blog("--immutable flag stays--------%@", shown);
                ::close(fd);
            }
            return runSrm(listed, e, shown);
        }
        const bool removed = ::unlinkat(e.parentFd, e.name->c_str(), 0) == 0;
        const int error = errno;
        blog(removed ? "rm file sec %@" : "rm file fail %@", shown);
        result(listed, removed, removed ? QString() : QString::fromLocal8Bit(std::strerror(error)));
        return removed;
    }

    // Only this name goes; the data is erased with the last of its names when every one of them
    // is in the erase list, and is otherwise left to the names outside.
    bool removeSharedName(const FileObjPtr& listed, const SafeTree::Entry& e)
    {
        if (::unlinkat(e.parentFd, e.name->c_str(), 0) != 0) {
            result(listed, false, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // A file that gained a second name only after the listing was never counted. The lookup
        // then creates a 0, and its other names are taken as lying outside the list.
        int& left = m_namesLeft[{listed->dev, listed->ino}];
        if (left > 0)
            --left;
        // Compares the names still on disk with those still to come. Two names, both listed: 1
        // remains and 1 is to come, so this one succeeds and the last, now with a link count of 1,
        // goes to srm. With only one of them listed, 1 remains and 0 are to come, so the data is
        // kept.
        if (quint64(e.st.st_nlink - 1) > quint64(left)) {
            result(listed, false, QStringLiteral("only this name was removed: other names use its data"),
                   true);
            return true;
        }
        result(listed, true);
        return true;
    }

    bool runSrm(const FileObjPtr& listed, const SafeTree::Entry& e, const QString& shown)
    {
        int out[2], progress[2];
        // Close-on-exec keeps the original descriptors out of the child; the copies made by dup2
        // below do not carry the flag. A stray write end in the child could hold back the end of
        // file that the read loop waits for.
        if (::pipe2(out, O_CLOEXEC) != 0) {
            result(listed, false, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (::pipe2(progress, O_CLOEXEC) != 0) {
            // Kept before the two closes, which may change errno.
            const int error = errno;
            ::close(out[0]);
            ::close(out[1]);
            result(listed, false, QString::fromLocal8Bit(std::strerror(error)));
            return false;
        }
        // srm works in the folder the walk holds, on the exact name: nothing is resolved again.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // File actions run in the order added. The folder and out[1] have to be used before
        // descriptor 3 is assigned, since either of them may itself be number 3.
        posix_spawn_file_actions_addfchdir_np(&actions, e.parentFd);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Both output streams share one pipe, so the reason given for a failure holds whatever srm
        // printed on either.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, progress[1], kSrmProgressFd);
        // "--": a name with a leading dash is a name, never options.
        std::string program = bytes(m_srm), flag = bytes(m_flag), end = "--", name = *e.name;
        char* argv[] = {program.data(), flag.data(), end.data(), name.data(), nullptr};
        std::vector<char*> envp;
        // The pointers lead into m_environment, which lives as long as the worker and is not
        // changed after construction, so it is built once for all children.
        for (std::string& variable : m_environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        // The parent's write ends are closed next, whether or not the start worked. While the
        // parent held one, its pipe would never report end of file and the loop below would not
        // finish.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(progress[1]);
        // posix_spawn returns the error number itself, so the message is made from spawned and not
        // from errno.
        if (spawned != 0) {
            ::close(out[0]);
            ::close(progress[0]);
            blog("--srm missing--------%@", QFile::decodeName(m_srm));
            result(listed, false,
                   QStringLiteral("srm cannot be started: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(spawned))));
            return false;
        }
        {
            std::lock_guard lock(m_engine.m_childMutex);
            m_engine.m_child = pid;
        }
        // A stop that arrived after the spawn but before m_child was set found no child to signal.
        // Looking at the flag again after publishing the pid closes that gap.
        if (m_engine.m_isCancel)
            m_engine.terminateChild();

        // Judged right after the start, as the platform would: the folder lets us remove
        // entries and the item can be written.
        const bool permitted = ::faccessat(e.parentFd, ".", W_OK | X_OK, AT_EACCESS) == 0 && writable(e);

        // Until srm closes both: what it says (kept for a failure's reason) and its progress.
        QByteArray said;
        SrmProgressReader reader;
        int lastShown = -1;
        const auto report = [&](int pass, int passes, quint64 done, quint64 total) {
            // Only what a screen can show: a change of the pass or of a thousandth of it.
            const int shown = pass * 1000 + int(total > 0 ? done * 1000 / total : 1000);
            // Pass 2 at 250 of 1000 bytes gives 2250. Reports with an unchanged number are dropped
            // here, before they are queued, so a chatty srm does not fill the owner's event queue.
            if (shown == lastShown)
                return;
            lastShown = shown;
            m_engine.postPassProgress(pass, passes, done, total);
        };
        pollfd fds[2] = {{out[0], POLLIN, 0}, {progress[0], POLLIN, 0}};
        char buffer[4096];
        // Both pipes are drained in one loop. Reading one to its end first could leave srm blocked
        // on the other once that is full, with each side waiting for the other.
        while (fds[0].fd >= 0 || fds[1].fd >= 0) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (pollfd& p : fds) {
                if (p.fd < 0 || p.revents == 0)
                    continue;
                const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    ::close(p.fd);
                    // poll ignores negative descriptors, and the loop ends when both are -1.
                    p.fd = -1;
                    continue;
                }
                // Only the last 4096 bytes of output are kept, which bounds the memory and leaves
                // the end of what srm said.
                if (&p == &fds[0])
                    said = (said + QByteArray(buffer, n)).right(4096);
                else
                    reader.feed(buffer, std::size_t(n), report);
            }
        }
        for (pollfd& p : fds)
            if (p.fd >= 0)
                ::close(p.fd);
        siginfo_t info{};
        // WNOWAIT waits for the exit but leaves the child as a zombie, which keeps its pid
        // reserved while m_child is cleared. The waitpid further down then collects it.
        while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        {
            // Reaped only once no one can signal it any more: its number is not reused before.
            std::lock_guard lock(m_engine.m_childMutex);
            m_engine.m_child = 0;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }

        struct stat now;
        // The name alone is not enough: a new file that took it over has another inode and does
        // not count as the old one still being there.
        const bool stillThere = ::fstatat(e.parentFd, e.name->c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                                now.st_ino == e.st.st_ino && now.st_dev == e.st.st_dev;
        const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A bad exit counts as a failure here only while the item still exists. A child terminated
        // by a stop ends up here too, with the signal number as the reason.
        if (!succeeded && stillThere) {
            QString why = WIFSIGNALED(status)
                              ? QStringLiteral("srm stopped by signal %1").arg(WTERMSIG(status))
                              : QString::fromLocal8Bit(said).trimmed();
            // Reached only for a normal exit without output, since the signal case always has a
            // text. WEXITSTATUS is therefore valid.
            if (why.isEmpty())
                why = QStringLiteral("srm ended with status %1").arg(WEXITSTATUS(status));
            blog("--srm failed--------%@ %@", shown, why);
            result(listed, false, why);
            return false;
        }
        if (!permitted) {
            blog("--没有权限--------%@", shown);
            result(listed, false, QStringLiteral("no permission"));
            return !stillThere;
        }
        result(listed, !stillThere, stillThere ? QStringLiteral("still there after srm") : QString());
        return !stillThere;
    }

    // Opens the item for writing through its folder; an owner without write access gets mode
    // 0600 through the item's own descriptor. A vanished item counts as writable.
    static bool writable(const SafeTree::Entry& e)
    {
        const int fd = SafeTree::openEntry(e, O_WRONLY | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        // Only EACCES is taken as missing permission and leads to a change of mode.
        if (errno != EACCES)
            return true;
        // O_PATH needs no read or write permission on the file itself, so it can succeed where the
        // open for writing was refused.
        const int item = SafeTree::openEntry(e, O_PATH);
        const bool ok = item >= 0 && SafeTree::setMode(item, S_IRUSR | S_IWUSR);
        if (item >= 0)
            ::close(item);
        return ok;
    }

    RemoveFileAndFolder& m_engine;
    const FileObjList m_list;
    const QByteArray m_srm;
    const QByteArray m_flag;
    std::vector<std::string> m_environment = srmEnvironment();
    // The keys are raw pointers; m_list owns the entries and keeps them valid for the worker's
    // lifetime.
    QHash<QPair<const FileObj*, QByteArray>, FileObjPtr> m_byParentAndName;
    QHash<QPair<quint64, quint64>, int> m_namesLeft; // names of a shared file still to come
    std::vector<FileObjPtr> m_listedAt;              // per depth: the listed folder entered there
    std::vector<bool> m_leftInside;                  // per depth: something inside stays
    FileObjPtr m_record;
    bool m_recordReached = false;
    qsizetype m_index = 0;
};

RemoveFileAndFolder::RemoveFileAndFolder(QObject* parent) : QObject(parent) {}

RemoveFileAndFolder::~RemoveFileAndFolder()
{
    // The flag comes before the signal, so a worker that is just starting a child still notices
    // the stop. The join is required because the worker holds a reference to this engine.
    m_isCancel = true;
    {
        std::lock_guard lock(m_childMutex);
        if (m_child > 0)
            ::kill(m_child, SIGKILL);
    }
    if (m_thread.joinable())
        m_thread.join();
}

FileObjList RemoveFileAndFolder::eraseListFor(const FileObjList& records)
{
    FileObjList list;
    for (const FileObjPtr& record : records) {
        if (!record->isSelect)
            continue;
        // Makes the record a root again in case it carries links from an earlier listing.
        record->parent.reset();
        record->record = nullptr;
        struct stat st;
        // lstat does not follow links, so a chosen link to a folder gets isDir false and is listed
        // as a single entry instead of being walked.
        if (::lstat(record->path.constData(), &st) == 0)
            takeStat(record.get(), st);
        if (record->isDir && record->type == QLatin1String("Folder")) {
            ListVisitor lister(record, &list);
            SafeTree::walk(bytes(record->path), lister);
        }
        list.append(record);
    }
    return list;
}

FileObjList RemoveFileAndFolder::checkErased(const FileObjList& records, const FileObjList& processed)
{
    struct Seen {
        bool erased = false;
        bool dataKept = false;
    };
    QHash<const FileObj*, Seen> seen;
    for (const FileObjPtr& entry : processed) {
        // Entries found inside a folder count for their record; a record's own entry has no record
        // pointer and counts for itself.
        Seen& s = seen[entry->record ? entry->record : entry.get()];
        s.erased = s.erased || entry->failStr == kSuccess;
        s.dataKept = s.dataKept || entry->dataKept;
    }
    FileObjList checked;
    for (const FileObjPtr& record : records) {
        if (!record->isSelect)
            continue;
        const Seen s = seen.value(record.get());
        struct stat st;
        // A path that names no item (empty, relative, "/") was never worked on: not "gone".
        const bool refused = SafeTree::pathRefusal(bytes(record->path)) != nullptr;
        // Only ENOENT proves that the item is gone. Any other failure, such as EACCES on a folder
        // above it, counts as still existing. errno is read only when lstat has failed.
        const bool exists = refused || ::lstat(record->path.constData(), &st) == 0 || errno != ENOENT;
        // If two of three files in a folder went and one stayed, the folder is still there and at
        // least one entry succeeded, which makes it partly erased.
        if (exists)
            record->failStr = s.erased ? QStringLiteral("Partly erased") : QStringLiteral("Failed");
        else if (record->isLink)
            record->failStr = QStringLiteral("Only the link was removed");
        else if (s.dataKept)
            record->failStr = record->isDir
                                  ? QStringLiteral("Removed: other names keep some of its data")
                                  : QStringLiteral("Only this name was removed: other names use its data");
        else
            record->failStr = QStringLiteral("Erased");
        checked.append(record);
    }
    return checked;
}

bool RemoveFileAndFolder::isRemoved(const FileObjPtr& record)
{
    // These texts must stay identical to the ones checkErased assigns, as the state is compared as
    // a string.
    static const QStringList gone = {QStringLiteral("Erased"), QStringLiteral("Only the link was removed"),
                                     QStringLiteral("Only this name was removed: other names use its data"),
                                     QStringLiteral("Removed: other names keep some of its data")};
    return gone.contains(record->failStr);
}

int RemoveFileAndFolder::getEraserTimes()
{
    return EraseLevel::storedPassCount();
}

bool RemoveFileAndFolder::checkPermissions(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO that has no reader would wait. The open does not
    // truncate, so the content is untouched.
    const int fd = ::open(p.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EACCES) {
        const int item = ::open(p.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const bool ok = item >= 0 && SafeTree::setMode(item, S_IRUSR | S_IWUSR);
        if (item >= 0)
            ::close(item);
        return ok;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

void RemoveFileAndFolder::benginToTraskWithArr(const FileObjList& arr)
{
    if (m_running)
        return;
    // Assigning to a std::thread that is still joinable would end the program.
    if (m_thread.joinable())
        m_thread.join();
    m_deleteErrorArr.clear();
    m_allFilesArr = arr;
    m_isCancel = false;
    m_running = true;
    // The first entry is announced here, and postProgress skips index 0. A list of one gets no
    // further entry progress, so it starts at 30 instead of 0.
    if (m_delegate && !m_allFilesArr.isEmpty())
        m_delegate->removeProgress(m_allFilesArr.size() == 1 ? 30.0f : 0.0f,
                                   m_allFilesArr.first()->displayPath(kShownPath));
    const QString srm = platform::current().resources().pathForResource(QStringLiteral("srm"), QString());
    const int passes = m_passes > 0 ? m_passes : getEraserTimes();
    auto worker = std::make_shared<Worker>(*this, m_allFilesArr, QFile::encodeName(srm),
                                           EraseLevel::flagForPassCount(passes).toLatin1());
    m_thread = std::thread([worker] { worker->run(); });
}

void RemoveFileAndFolder::isCancel()
{
    // Set before the signal: a child registered after terminateChild has looked is then caught by
    // the worker's own check of the flag.
    m_isCancel = true;
    terminateChild();
}

void RemoveFileAndFolder::terminateChild()
{
    // The worker clears m_child under the same lock before it reaps the child, so the pid
    // signalled here cannot have passed to another process.
    std::lock_guard lock(m_childMutex);
    if (m_child > 0)
        ::kill(m_child, SIGTERM);
}

void RemoveFileAndFolder::postProgress(qsizetype index, const FileObjPtr& entry)
{
    if (index == 0)
        return; // the first entry was reported at the start
    QMetaObject::invokeMethod(
        this,
        [this, index, entry] {
            // Tested again when the call is delivered, so progress queued before a stop is not
            // shown after it. The division is whole: index 3 of 8 gives 37.
            if (m_delegate && !m_isCancel)
                m_delegate->removeProgress(float(int(index * 100 / m_allFilesArr.size())),
                                           entry->displayPath(kShownPath));
        },
        Qt::QueuedConnection);
}

void RemoveFileAndFolder::postPassProgress(int pass, int passes, quint64 done, quint64 total)
{
    QMetaObject::invokeMethod(
        this,
        [this, pass, passes, done, total] {
            if (m_delegate && !m_isCancel)
                m_delegate->erasePassProgress(pass, passes, done, total);
        },
        Qt::QueuedConnection);
}

void RemoveFileAndFolder::postResult(const FileObjPtr& entry, bool success, const QString& note,
                                     bool dataKept)
{
    // Entries are changed only here, on the owner's thread, so the delegate can read them without
    // a lock. Despite its name, m_deleteErrorArr collects successes as well.
    QMetaObject::invokeMethod(
        this,
        [this, entry, success, note, dataKept] {
            entry->failStr = success ? kSuccess : kFail;
            entry->note = note;
            entry->dataKept = dataKept;
            m_deleteErrorArr.append(entry);
            if (!success && m_delegate)
                m_delegate->haveFailEraser();
        },
        Qt::QueuedConnection);
}

void RemoveFileAndFolder::postEnd()
{
    QMetaObject::invokeMethod(this, &RemoveFileAndFolder::finishRun, Qt::QueuedConnection);
}

void RemoveFileAndFolder::finishRun()
{
    // The end call was queued after every result by the same thread, so the list of processed
    // entries is complete by now and the join is short.
    if (m_thread.joinable())
        m_thread.join();
    // srm has synced every file it wrote; the plain removals are flushed without holding the UI.
    longWorkPool()->start([] { ::sync(); });
    // Cleared before the delegate is told, so isRunning() is already false inside removeObjEnd.
    m_running = false;
    if (m_delegate)
        m_delegate->removeObjEnd(m_deleteErrorArr);
}
