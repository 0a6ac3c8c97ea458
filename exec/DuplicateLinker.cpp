/*
 * Swaps a duplicate file for a hard link or a block-sharing clone, and checks whether a listed
 * item is still the same. replace nests two walks: reach finds the kept file and, while its folder
 * is still open, atKept calls reach for the copy, whose callback runs replaceReached with both
 * entries. That compares identity and bytes, lets makeReplacement build a temporary, looks once
 * more and renames. verify uses the same reach for a single item. Results travel back through
 * captured variables, since the walk callbacks return nothing.
 */
#include "exec/DuplicateLinker.h"

#include "platform/FileClone.h"
#include "platform/SafeTree.h"
#include "platform/UniqueFd.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exec {

using platform::SafeTree;

namespace {

using Result = DuplicateLinker::Result;
using Status = DuplicateLinker::Status;
using Reason = DuplicateLinker::Reason;
using Listed = DuplicateLinker::Listed;

std::string bytes(const QByteArray& b)
{
    return std::string(b.constData(), size_t(b.size()));
}

Result outcome(Status status, Reason reason = Reason::None, int error = 0)
{
    Result r;
    r.status = status;
    r.reason = reason;
    r.error = error;
    return r;
}

Result refused(Reason reason)
{
    return outcome(Status::Refused, reason);
}

Result failed(int error, Reason reason = Reason::SystemError)
{
    return outcome(Status::Failed, reason, error);
}

using Fd = platform::UniqueFd;

// Whole milliseconds, the fraction cut off, to compare with the listed time: 12 s and 345678901 ns
// give 12345.
qint64 mtimeMs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// Device and inode count as listed when either is non-zero, and then both must match. Size and
// time are compared for regular files alone, so callers must check the kind themselves; a listing
// with zero ids, size 4096 and time -1 matches a regular file on size alone.
bool matchesListed(const struct stat& st, const Listed& listed)
{
    if ((listed.device || listed.inode) &&
        (quint64(st.st_dev) != listed.device || quint64(st.st_ino) != listed.inode))
        return false;
    if (!S_ISREG(st.st_mode))
        return true;
    return quint64(st.st_size) == listed.size && (listed.mtimeMs < 0 || mtimeMs(st) == listed.mtimeMs);
}

// Nothing was written to or changed about the file between two looks (the change time moves with
// any write, rename onto, chmod or chown).
bool unchanged(const struct stat& a, const struct stat& b)
{
    // Times are compared to the nanosecond here, unlike in matchesListed, because both sides come
    // from stat calls.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// 1 same bytes, 0 different, -1 a read failed (errno).
int sameContent(int a, int b, off_t size)
{
    constexpr size_t kBlock = 1 << 20;
    std::vector<char> x(kBlock), y(kBlock);
    for (off_t at = 0; at < size;) {
        const size_t want = size_t(std::min<off_t>(off_t(kBlock), size - at));
        for (auto [fd, buf] : {std::pair{a, x.data()}, std::pair{b, y.data()}}) {
            size_t got = 0;
            while (got < want) {
                // pread may return less than asked, so the inner loop fills the block before
                // comparing; the offset is explicit, so the descriptors' own positions do not
                // move.
                const ssize_t n = ::pread(fd, buf + got, want - got, at + off_t(got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return -1;
                if (n == 0)
                    return 0; // shorter than it said: not the same file any more
                got += size_t(n);
            }
        }
        if (std::memcmp(x.data(), y.data(), want) != 0)
            return 0;
        at += off_t(want);
    }
    return 1;
}

std::string temporaryName()
{
    return ".brindle-link-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16).toStdString();
}

// Hands the item at path below location to act while the walk holds its folder open; nothing on
// the way is a link or another mount. False with *why when it cannot be reached.
class ItemVisitor : public SafeTree::Visitor {
public:
    explicit ItemVisitor(const std::function<void(const SafeTree::Entry&)>& act) : m_act(act) {}
    bool enter(const SafeTree::Entry& e) override
    {
        if (e.depth == 0)
            hand(e);
        return false;
    }
    void entry(const SafeTree::Entry& e) override
    {
        if (e.depth == 0)
            hand(e);
    }
    bool reached = false;

private:
    void hand(const SafeTree::Entry& e)
    {
        reached = true;
        m_act(e);
    }
    // Held by reference, so the function must outlive the visitor; a lambda handed straight to the
    // constructor would leave it dangling.
    const std::function<void(const SafeTree::Entry&)>& m_act;
};

// True says only that act was called, not that its work succeeded; act leaves its own result in
// what it captured. why is written only when false is returned.
bool reach(const QByteArray& location, const QByteArray& path,
           const std::function<void(const SafeTree::Entry&)>& act, Result* why)
{
    std::vector<std::string> components;
    if (!SafeTree::componentsBelow(bytes(location), bytes(path), &components)) {
        *why = refused(Reason::NotBelow);
        return false;
    }
    ItemVisitor visitor(act);
    const SafeTree::Outcome walked = SafeTree::walk(bytes(location), components, visitor, SafeTree::Options());
    if (visitor.reached)
        return true;
    *why = refused(Reason::Unreachable);
    why->detail = walked.chosenMissing    ? QStringLiteral("missing")
                  : walked.issues.empty() ? QStringLiteral("not reached")
                                          : QString::fromLocal8Bit(SafeTree::describe(walked.issues.front().problem));
    return false;
}

// Makes the replacement under tmp in the copy's folder: a new name of the kept file, or a clone of
// it carrying the copy's owner, permissions and times.
Result makeReplacement(DuplicateLinker::Kind kind, const SafeTree::Entry& k, int keptFd, const SafeTree::Entry& c,
                       const struct stat& copySt, const std::string& tmp)
{
    if (kind == DuplicateLinker::Kind::Hard) {
        if (::linkat(k.parentFd, k.name->c_str(), c.parentFd, tmp.c_str(), 0) != 0)
            return failed(errno);
        // The kept name could have been swapped between the check and the link.
        struct stat made;
        if (::fstatat(c.parentFd, tmp.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0 || made.st_dev != k.st.st_dev ||
            made.st_ino != k.st.st_ino) {
            ::unlinkat(c.parentFd, tmp.c_str(), 0);
            return refused(Reason::KeptChanged);
        }
        return outcome(Status::Replaced);
    }
    // O_EXCL makes this fail rather than open a file already there, and mode 0600 keeps other
    // users out until the owner and final permissions are set.
    Fd out(::openat(c.parentFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return failed(errno);
    Result r = outcome(Status::Replaced);
    // Order matters below: the data first, then the owner, then the mode, since fchown may clear
    // the set-user-ID and set-group-ID bits, and the times last, since writing moves them.
    struct stat made;
    // A non-zero result is an error number. The ones listed below are reported as files that
    // cannot share blocks, the rest as system errors.
    if (const int err = platform::cloneFileData(out.get(), keptFd)) {
        const bool unsupported = err == EOPNOTSUPP || err == EXDEV || err == EINVAL || err == ENOTTY ||
                                 err == ENOSYS || err == EBADF;
        r = failed(err, unsupported ? Reason::NoReflink : Reason::SystemError);
    } else if (::fstat(out.get(), &made) != 0) {
        r = failed(errno);
    } else if ((made.st_uid != copySt.st_uid || made.st_gid != copySt.st_gid) &&
               ::fchown(out.get(), copySt.st_uid, copySt.st_gid) != 0) {
        r = failed(errno);
        r.detail = QStringLiteral("cannot give the new file the copy's owner");
    } else if (::fchmod(out.get(), copySt.st_mode & 07777) != 0) {
        r = failed(errno);
    } else {
        // fsync comes before the caller's rename, so the content is on disk before the new file
        // takes the copy's place.
        const struct timespec times[2] = {copySt.st_atim, copySt.st_mtim};
        if (::futimens(out.get(), times) != 0 || ::fsync(out.get()) != 0)
            r = failed(errno);
    }
    // A late write error can surface at close; it counts only if no earlier error is already
    // recorded.
    if (out.close() != 0 && r.status == Status::Replaced)
        r = failed(errno);
    if (r.status != Status::Replaced)
        ::unlinkat(c.parentFd, tmp.c_str(), 0);
    return r;
}

// Runs while both walks hold their folders open, so parentFd and name are usable in both entries.
// The cheap checks on the stat data come first, the full read of both files later.
Result replaceReached(DuplicateLinker::Kind kind, const SafeTree::Entry& k, const SafeTree::Entry& c,
                      const Listed& copy)
{
    if (!S_ISREG(c.st.st_mode))
        return refused(Reason::NotRegularFile);
    if (!matchesListed(c.st, copy))
        return refused(Reason::Changed);
    // Inode numbers are unique only within one device, so the device test must come before the
    // inode test below.
    if (c.st.st_dev != k.st.st_dev)
        return refused(Reason::OtherFileSystem);
    // Also covers both paths being the same. Going on with a hard link would end in a rename
    // between two names of one file, which does nothing and leaves the temporary behind.
    if (c.st.st_ino == k.st.st_ino)
        return outcome(Status::AlreadyLinked);
    // A hard link shares the inode: the copy's path would take the kept file's owner and
    // permissions, which may open it to others or close it to its owner.
    if (kind == DuplicateLinker::Kind::Hard &&
        (c.st.st_uid != k.st.st_uid || c.st.st_gid != k.st.st_gid ||
         (c.st.st_mode & 07777) != (k.st.st_mode & 07777)))
        return refused(Reason::OwnerOrModeDiffer);

    Fd keptFd(SafeTree::openEntry(k, O_RDONLY));
    // ESTALE from openEntry is treated as the name no longer leading to the file the walk saw, so
    // it becomes a refusal instead of a system error.
    if (keptFd.get() < 0)
        return errno == ESTALE ? refused(Reason::KeptChanged) : failed(errno);
    Fd copyFd(SafeTree::openEntry(c, O_RDONLY));
    if (copyFd.get() < 0)
        return errno == ESTALE ? refused(Reason::Changed) : failed(errno);
    struct stat keptSt, copySt;
    if (::fstat(keptFd.get(), &keptSt) != 0 || ::fstat(copyFd.get(), &copySt) != 0)
        return failed(errno);
    if (!unchanged(copySt, c.st))
        return refused(Reason::Changed);
    if (!unchanged(keptSt, k.st))
        return refused(Reason::KeptChanged);
    // Compared again right before acting: the search's digests are only as fresh as the search.
    const int same = sameContent(keptFd.get(), copyFd.get(), copySt.st_size);
    if (same < 0)
        return failed(errno);
    // sameContent read only the copy's length, so a longer kept file with the same beginning is
    // caught by the size test.
    if (same == 0 || keptSt.st_size != copySt.st_size)
        return refused(Reason::ContentDiffers);

    std::string tmp;
    Result made;
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmp = temporaryName();
        made = makeReplacement(kind, k, keptFd.get(), c, copySt, tmp);
        // Only a name clash is worth another try; other failures, refusals and success end the
        // loop at once. After 16 clashes the EEXIST failure is returned.
        if (!(made.status == Status::Failed && made.error == EEXIST))
            break;
    }
    if (made.status != Status::Replaced)
        return made;

    // The last look: the copy (and the kept file) are still what was compared.
    struct stat copyNow, keptNow;
    // For the kept file only size and modification time are compared: a hard link just made has
    // itself moved its change time, so unchanged() would refuse it.
    if (::fstatat(c.parentFd, c.name->c_str(), &copyNow, AT_SYMLINK_NOFOLLOW) != 0 || !unchanged(copyNow, copySt) ||
        ::fstat(keptFd.get(), &keptNow) != 0 || keptNow.st_size != keptSt.st_size ||
        keptNow.st_mtim.tv_sec != keptSt.st_mtim.tv_sec || keptNow.st_mtim.tv_nsec != keptSt.st_mtim.tv_nsec) {
        const bool copyMoved = !unchanged(copyNow, copySt);
        ::unlinkat(c.parentFd, tmp.c_str(), 0);
        return refused(copyMoved ? Reason::Changed : Reason::KeptChanged);
    }
    if (::renameat(c.parentFd, tmp.c_str(), c.parentFd, c.name->c_str()) != 0) {
        // Saved first, because unlinkat may overwrite errno.
        const int err = errno;
        ::unlinkat(c.parentFd, tmp.c_str(), 0);
        return failed(err);
    }
    // st_blocks counts 512-byte units actually allocated, not the file's length: 8 blocks give
    // 4096 bytes, and a copy that has a second name gives 0.
    Result done = outcome(Status::Replaced);
    // Another name of the copy's inode keeps its blocks.
    done.freed = copySt.st_nlink == 1 ? quint64(copySt.st_blocks) * 512 : 0;
    return done;
}

} // namespace

const char* DuplicateLinker::Result::statusName() const
{
    switch (status) {
    case Status::Replaced:
        return "replaced";
    case Status::AlreadyLinked:
        return "already-linked";
    case Status::Refused:
        return "refused";
    case Status::Failed:
        break;
    }
    return "failed";
}

QString DuplicateLinker::Result::text() const
{
    QString why;
    switch (reason) {
    case Reason::None:
        break;
    case Reason::NotBelow:
        why = QStringLiteral("not below the chosen folder");
        break;
    case Reason::Unreachable:
        why = QStringLiteral("not reachable without following a link or crossing a mount");
        break;
    case Reason::NotRegularFile:
        why = QStringLiteral("not a regular file (folders and bundles cannot be linked)");
        break;
    case Reason::Changed:
        why = QStringLiteral("changed since the search");
        break;
    case Reason::KeptChanged:
        why = QStringLiteral("the kept copy changed since the search or cannot be reached");
        break;
    case Reason::ContentDiffers:
        why = QStringLiteral("no longer identical to the kept copy");
        break;
    case Reason::OtherFileSystem:
        why = QStringLiteral("on another file system than the kept copy");
        break;
    case Reason::OwnerOrModeDiffer:
        why = QStringLiteral("owner or permissions differ from the kept copy's (a hard link would take them)");
        break;
    case Reason::NoReflink:
        why = QStringLiteral("the file system cannot share blocks between these files (no reflink): ") +
              QString::fromLocal8Bit(std::strerror(error));
        break;
    case Reason::SystemError:
        why = QString::fromLocal8Bit(std::strerror(error));
        break;
    }
    // The detail goes in brackets after the reason, as in "cannot be reached (missing)", or stands
    // alone when there is no reason text.
    if (!detail.isEmpty())
        why = why.isEmpty() ? detail : why + QStringLiteral(" (") + detail + QLatin1Char(')');
    return why;
}

DuplicateLinker::Result DuplicateLinker::replace(const QByteArray& location, const Listed& kept, const Listed& copy,
                                                 Kind kind)
{
    Result result = refused(Reason::KeptChanged);
    Result why;
    const std::function<void(const SafeTree::Entry&)> atKept = [&](const SafeTree::Entry& k) {
        if (!S_ISREG(k.st.st_mode) || !matchesListed(k.st, kept)) {
            result = refused(S_ISREG(k.st.st_mode) ? Reason::KeptChanged : Reason::NotRegularFile);
            return;
        }
        const std::function<void(const SafeTree::Entry&)> atCopy = [&](const SafeTree::Entry& c) {
            result = replaceReached(kind, k, c, copy);
        };
        if (!reach(location, copy.path, atCopy, &why))
            result = why;
    };
    // An unreachable kept file is reported as KeptChanged, so Unreachable from replace refers to
    // the copy; the walk's detail is kept, and NotBelow passes through as it is.
    if (!reach(location, kept.path, atKept, &why)) {
        result = why;
        if (why.reason == Reason::Unreachable)
            result.reason = Reason::KeptChanged;
    }
    return result;
}

bool DuplicateLinker::verify(const QByteArray& location, const Listed& item, Result* why)
{
    bool same = false;
    const std::function<void(const SafeTree::Entry&)> check = [&](const SafeTree::Entry& e) {
        // Only a listing without device and inode accepts a folder; a folder found where ids were
        // listed is reported as Changed.
        const bool folderListed = item.device == 0 && item.inode == 0 && S_ISDIR(e.st.st_mode);
        if (folderListed || (S_ISREG(e.st.st_mode) && matchesListed(e.st, item)))
            same = true;
        else
            *why = refused(S_ISREG(e.st.st_mode) || S_ISDIR(e.st.st_mode) ? Reason::Changed : Reason::NotRegularFile);
    };
    if (!reach(location, item.path, check, why))
        return false;
    return same;
}

} // namespace exec
