/*
 * Moves one chosen item into a trash by renaming it, never by copying. SafeTree::reach checks the
 * way to the item and hands it to Mover, which picks a trash on the item's own mount (the home
 * trash first, then, for the Freedesktop style, the volume's own), writes a record where that
 * trash keeps them, and renames. The trash folders stay open from choosing to renaming, so the
 * checks and the rename concern the same folders. Mover puts its verdict in the TrashMove outcome
 * and some refusals in the walk's; finish merges the two.
 */
#include "platform/TrashMove.h"

#include "platform/UniqueFd.h"

#include "platform/SafeTree.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

// O_PATH needs no read permission on the folder and still serves as the base for openat, mkdirat
// and renameat2.
constexpr int kFolder = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr char kInfoSuffix[] = ".trashinfo";
constexpr unsigned kMaxNameTries = 100000;

// Owns one descriptor; a negative value means none. Moving empties the source, so an Fd can be
// returned or handed over without being closed twice.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        // Without this check a self-move would close the descriptor and keep -1.
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Where an item lives: a rename works only within one mount.
struct Mount {
    bool known = false;
    bool hasId = false;
    std::uint64_t id = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    uid_t uid = 0;
    mode_t mode = 0;

    bool sameMount(const Mount& other) const
    {
        // Mount ids are compared only when both sides have one, otherwise the device alone
        // decides. The id matters for bind mounts: two can share a device, yet a rename between
        // them fails. An unknown mount matches nothing, so a failed statx ends in a refusal.
        return known && other.known && dev == other.dev && (!(hasId && other.hasId) || id == other.id);
    }
};

// An empty name means the item open at fd itself, otherwise the entry of that name in the folder
// fd. On failure known stays false.
Mount mountOf(int fd, const char* name = "")
{
    Mount m;
    struct statx sx {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == 0 ? AT_EMPTY_PATH : 0);
    if (statx(fd, name, flags, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0)
        return m;
    m.known = true;
    // A kernel that does not report mount ids leaves this bit clear, and sameMount then ignores
    // the id.
    m.hasId = (sx.stx_mask & STATX_MNT_ID) != 0;
    m.id = sx.stx_mnt_id;
    m.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    m.ino = sx.stx_ino;
    m.uid = sx.stx_uid;
    m.mode = sx.stx_mode;
    return m;
}

std::string errorText(int err)
{
    if (err == ELOOP || err == ENOTDIR)
        return "a link or not a folder";
    return std::strerror(err);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Opens folder `name` in `at` without following a link, making it (0700) when missing. With
// owner checked, someone else's folder is refused: others could read or swap what we put there.
Fd openOrMake(int at, const std::string& shownAt, const std::string& name, uid_t owner, bool checkOwner,
              std::string* why)
{
    // Making first and accepting EEXIST leaves no gap between a test and the creation. Whatever
    // already bears the name, a link included, is judged by the open and the checks below.
    if (mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = joined(shownAt, name) + ": " + std::strerror(errno);
        return Fd();
    }
    Fd fd(openat(at, name.c_str(), kFolder));
    const Mount m = fd.ok() ? mountOf(fd.get()) : Mount();
    if (!fd.ok() || !m.known || !S_ISDIR(m.mode)) {
        *why = joined(shownAt, name) + ": " + errorText(fd.ok() ? ENOTDIR : errno);
        return Fd();
    }
    if (checkOwner && m.uid != owner) {
        *why = joined(shownAt, name) + ": belongs to someone else";
        return Fd();
    }
    return fd;
}

// Opens a folder by the path the user set (links in it followed, as meant). Missing folders are
// made (0700) only on the item's mount: a trash is never started on another file system.
Fd openBase(const std::string& path, const Mount& item, std::string* why)
{
    Fd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Only a missing folder goes on to be made; any other error is reported as it is.
    if (fd.ok() || errno != ENOENT) {
        if (!fd.ok())
            *why = path + ": " + std::strerror(errno);
        return fd;
    }
    // A path without a slash, or ending in one, has no last name to make; this also ends the
    // recursion.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 >= path.size()) {
        *why = path + ": " + std::strerror(ENOENT);
        return Fd();
    }
    // Goes up to the nearest folder that exists and makes the missing ones on the way back. For
    // /home/u/.local/share with .local missing, /home/u opens, .local is made in it, then share in
    // .local, with the mount checked before each step.
    Fd parent = openBase(slash == 0 ? std::string("/") : path.substr(0, slash), item, why);
    if (!parent.ok())
        return Fd();
    if (!mountOf(parent.get()).sameMount(item)) {
        *why = path + ": on another file system";
        return Fd();
    }
    // The owner is not checked for folders above the trash (the 0 is unused); homeTrash checks the
    // trash folder itself.
    return openOrMake(parent.get(), path.substr(0, slash), path.substr(slash + 1), 0, false, why);
}

// Hands every mount of a mountinfo table (id, mount point) to visit until it returns false.
// False when the table cannot be read.
template <typename Visit>
bool forEachMount(const std::string& table, Visit visit)
{
    FILE* f = std::fopen(table.c_str(), "re");
    if (!f)
        return false;
    char* line = nullptr;
    size_t size = 0;
    // Escapes can make a path four times as long: 4096 * 4 = 16384, the width given to sscanf,
    // plus the closing NUL. The two must change together.
    static thread_local char point[PATH_MAX * 4 + 1];
    while (getline(&line, &size, f) > 0) {
        unsigned long long id = 0;
        // Keeps the first field (mount id) and the fifth (mount point); a line lacking either is
        // passed over.
        if (std::sscanf(line, "%llu %*u %*s %*s %16384s", &id, point) != 2)
            continue;
        // Blanks, tabs, newlines and backslashes are written as \ooo.
        std::string path;
        for (const char* p = point; *p; ++p) {
            // A first digit of at most 3 keeps the value within a byte. \040 gives 0 * 64 + 4 * 8
            // + 0 = 32, a blank.
            if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' &&
                p[3] <= '7') {
                path += char((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
                p += 3;
            } else {
                path += *p;
            }
        }
        if (!visit(std::uint64_t(id), path))
            break;
    }
    std::free(line);
    std::fclose(f);
    return true;
}

// The mount point of the mount with this id; empty when not listed.
std::string mountPointOf(const Mount& item, const std::string& table)
{
    std::string found;
    if (item.hasId)
        forEachMount(table, [&](std::uint64_t id, const std::string& point) {
            if (id == item.id)
                found = point;
            return found.empty();
        });
    return found;
}

// Whether anything is mounted below folder: moving the folder would carry that mount along.
// True when the table cannot be read.
bool holdsMountPoint(const std::string& folder, const std::string& table)
{
    bool holds = false;
    // The closing slash keeps siblings apart: for /a/b, the prefix /a/b/ matches a mount at /a/b/c
    // but neither /a/bc nor /a/b itself.
    const std::string prefix = folder == "/" ? folder : folder + '/';
    // forEachMount has to stand left of the ||, because it sets holds, which is read after it.
    return !forEachMount(table, [&](std::uint64_t, const std::string& point) {
        holds = point.compare(0, prefix.size(), prefix) == 0;
        return !holds;
    }) || holds;
}

// The path of an open folder as the kernel knows it; empty when it cannot say.
std::string pathOfFolder(int fd)
{
    char buffer[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    // readlink adds no NUL and cuts without an error, so a completely filled buffer counts as cut.
    if (n <= 0 || n >= ssize_t(sizeof buffer) || buffer[0] != '/')
        return {};
    return std::string(buffer, size_t(n));
}

// A trash chosen for one item: files go to `files`, records to `info` (-1: none kept).
struct Target {
    Fd files;
    Fd info;
    std::string shown;  // the trash folder, for the report
    std::string topdir; // a volume trash: the mount point Path= is relative to
};

// Takes over trash and closes it on return; files and info stay usable through their own
// descriptors. After a failure t may be half filled, so it counts only when true comes back.
bool finishTarget(Fd trash, const std::string& shown, const Mount& item, bool checkOwner, uid_t uid, Target* t,
                  std::string* why)
{
    t->files = openOrMake(trash.get(), shown, "files", uid, checkOwner, why);
    if (t->files.ok())
        t->info = openOrMake(trash.get(), shown, "info", uid, checkOwner, why);
    if (!t->files.ok() || !t->info.ok())
        return false;
    // Either folder may itself be a mount point, so checking the trash folder above them would not
    // be enough for the rename.
    if (!mountOf(t->files.get()).sameMount(item) || !mountOf(t->info.get()).sameMount(item)) {
        *why = shown + ": on another file system";
        return false;
    }
    t->shown = shown;
    return true;
}

// elsewhere: the home trash lies on another file system than the item.
bool homeTrash(const TrashMove::Places& places, const Mount& item, Target* t, std::string* why, bool* elsewhere)
{
    const std::string& home = places.home;
    const size_t slash = home.rfind('/');
    // Needs an absolute path with a name after its last slash and a parent other than "/": /Trash
    // and /home/u/Trash/ both end here. elsewhere stays false, so no volume trash is tried.
    if (home.empty() || home[0] != '/' || slash + 1 >= home.size() || slash == 0) {
        *why = "no home trash";
        return false;
    }
    const std::string baseName = home.substr(0, slash);
    Fd base = openBase(baseName, item, why);
    // openBase reports this case only through its text. The wording ": on another file system" is
    // therefore part of the logic, here and at the end of the function: changed where it is
    // written, it would keep the volume trash from being tried.
    if (!base.ok()) {
        *elsewhere = why->find(": on another file system") != std::string::npos;
        return false;
    }
    if (!mountOf(base.get()).sameMount(item)) {
        *why = home + ": on another file system";
        *elsewhere = true;
        return false;
    }
    const std::string leaf = home.substr(slash + 1);
    // In this style the trash folder itself receives the items; info stays unset, which makes
    // Mover write no record.
    if (places.style == TrashMove::Places::Style::Folder) {
        t->files = openOrMake(base.get(), baseName, leaf, places.uid, true, why);
        if (!t->files.ok())
            return false;
        if (!mountOf(t->files.get()).sameMount(item)) {
            *why = home + ": on another file system";
            *elsewhere = true;
            return false;
        }
        t->shown = home;
        return true;
    }
    Fd trash = openOrMake(base.get(), baseName, leaf, places.uid, true, why);
    if (trash.ok() && finishTarget(std::move(trash), home, item, true, places.uid, t, why))
        return true;
    *elsewhere = why->find(": on another file system") != std::string::npos;
    return false;
}

// $topdir/.Trash/$uid when .Trash is an administrator's sticky folder, else $topdir/.Trash-$uid.
bool volumeTrash(const TrashMove::Places& places, const Mount& item, Target* t, std::string* why)
{
    const std::string topdir = mountPointOf(item, places.mountInfo);
    if (topdir.empty() || topdir[0] != '/') {
        *why = "the mount point of the item's file system is unknown";
        return false;
    }
    // The path may lead to a later mount lying over the item's, so the opened folder is compared
    // before anything is made in it.
    Fd top(::open(topdir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top.ok() || !mountOf(top.get()).sameMount(item)) {
        *why = topdir + ": " + (top.ok() ? std::string("another file system is mounted over it") : std::strerror(errno));
        return false;
    }
    t->topdir = topdir;
    const std::string uid = std::to_string(places.uid);
    std::string sharedWhy;
    Fd shared(openat(top.get(), ".Trash", kFolder));
    const Mount sharedSt = shared.ok() ? mountOf(shared.get()) : Mount();
    // A .Trash that fails a test here, a link included, is passed over without a message. For uid
    // 1000 and a volume at /mnt/usb, /mnt/usb/.Trash/1000 is tried first, then
    // /mnt/usb/.Trash-1000.
    if (shared.ok() && sharedSt.known && S_ISDIR(sharedSt.mode) && (sharedSt.mode & S_ISVTX) &&
        sharedSt.sameMount(item)) {
        const std::string shown = joined(topdir, ".Trash");
        Fd own = openOrMake(shared.get(), shown, uid, places.uid, true, &sharedWhy);
        if (own.ok() && finishTarget(std::move(own), joined(shown, uid), item, true, places.uid, t, &sharedWhy))
            return true;
    }
    // A failed try in the shared folder may have left descriptors in t; success here replaces
    // both.
    Fd own = openOrMake(top.get(), topdir, ".Trash-" + uid, places.uid, true, why);
    if (own.ok() && finishTarget(std::move(own), joined(topdir, ".Trash-" + uid), item, true, places.uid, t, why))
        return true;
    if (!sharedWhy.empty())
        *why = sharedWhy + "; " + *why;
    return false;
}

// The n-th name tried for an item: "name", "name.2", "name.3", ... cut (at a character) to room.
std::string candidateName(const std::string& name, unsigned n, size_t room)
{
    const std::string suffix = n <= 1 ? std::string() : "." + std::to_string(n);
    std::string base = name;
    // Only the base is cut, so the number that tells the names apart survives. With room 245, a
    // 250-byte name and n = 2, the base shrinks to 245 - 2 = 243 bytes.
    if (base.size() + suffix.size() > room) {
        base.resize(room > suffix.size() ? room - suffix.size() : 0);
        size_t start = base.size();
        // Steps back over UTF-8 continuation bytes to the last lead byte, which tells how long its
        // character should be. If the cut left two bytes of a three-byte character, 2 < 3 drops
        // them; a whole character stays.
        while (start > 0 && (static_cast<unsigned char>(base[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(base[start - 1]);
            const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (base.size() - (start - 1) < need)
                base.resize(start - 1);
        }
    }
    return base + suffix;
}

// The move itself: rename without replacing anything; where the file system cannot promise
// that, a plain rename after checking the name is free (the trash is the user's own folder).
int renameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    if (renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL is how a file system without RENAME_NOREPLACE answers; other errors go straight to
    // the caller.
    if (errno != EINVAL)
        return -1;
    struct stat st;
    // Reports a taken name with the same errno as the exclusive rename, so the caller handles both
    // ways alike. Links are not followed: even a dangling one takes the name.
    if (fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    errno = 0;
    return renameat(fromFd, from, toFd, to);
}

// Acts on the item that reach hands out. It holds only references, so places and out must outlive
// it.
class Mover {
public:
    Mover(const TrashMove::Places& places, TrashMove::Outcome& out) : m_places(places), m_out(out) {}

    void operator()(const SafeTree::Entry& e, SafeTree::Outcome& walkOutcome)
    {
        const std::string shown = e.path();
        const Mount item = mountOf(e.parentFd);
        if (S_ISDIR(e.st.st_mode)) {
            const std::string folder = pathOfFolder(e.parentFd);
            // Asks with the kernel's path, because the mount table lists resolved paths while the
            // path as named may run through links. If the kernel cannot say, the folder is refused
            // too.
            if (folder.empty() || holdsMountPoint(joined(folder, *e.name), m_places.mountInfo)) {
                walkOutcome.add(shown + " (holds a mount point)", SafeTree::Problem::MountPoint, 0);
                m_out.result = TrashMove::Result::Refused;
                return;
            }
        }
        Target target;
        std::string homeWhy;
        std::string volumeWhy;
        bool elsewhere = false;
        bool found = homeTrash(m_places, item, &target, &homeWhy, &elsewhere);
        // Another volume's own trash, never a copy to the home trash.
        if (!found && elsewhere && m_places.style == TrashMove::Places::Style::Freedesktop) {
            // Drops whatever the home trash attempt left half filled.
            target = Target();
            found = volumeTrash(m_places, item, &target, &volumeWhy);
        }
        if (!found) {
            m_out.result = TrashMove::Result::Failed;
            m_out.error = shown + ": cannot move to the trash: no trash on its file system (" + homeWhy +
                          (volumeWhy.empty() ? "" : "; " + volumeWhy) + ")";
            return;
        }
        const bool withInfo = target.info.ok();
        std::string info;
        if (withInfo) {
            const std::string origin = originalPath(e, target);
            if (origin.empty()) {
                m_out.result = TrashMove::Result::Failed;
                m_out.error = shown + ": cannot move to the trash: its path on the volume is unknown";
                return;
            }
            info = TrashMove::infoText(origin, std::time(nullptr));
        }
        // NAME_MAX also has to cover the record's suffix: 255 - 10 = 245 bytes remain for the
        // name. sizeof counts the NUL, hence the - 1.
        const size_t room = withInfo ? NAME_MAX - (sizeof kInfoSuffix - 1) : NAME_MAX;
        for (unsigned n = 1; n <= kMaxNameTries; ++n) {
            const std::string name = candidateName(*e.name, n, room);
            const std::string infoName = name + kInfoSuffix;
            if (withInfo) {
                // The record comes first: creating it exclusively reserves the name.
                Fd record(openat(target.info.get(), infoName.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
                // An existing record holds the name, so the next one is tried: a.txt, then
                // a.txt.2.
                if (!record.ok() && errno == EEXIST)
                    continue;
                if (!record.ok() || !writeAll(record.get(), info)) {
                    // Saved first, since unlinkat may change errno. A record that could not be
                    // written whole is removed again, as no item will belong to it.
                    const int err = errno;
                    if (record.ok())
                        unlinkat(target.info.get(), infoName.c_str(), 0);
                    fail(shown, joined(target.shown, "info/" + infoName) + ": " + std::strerror(err));
                    return;
                }
            }
            if (renameNoReplace(e.parentFd, e.name->c_str(), target.files.get(), name.c_str()) != 0) {
                // A failed rename leaves the new record without an item, so it is removed before
                // the error is looked at. EEXIST means files holds the name although info had no
                // record for it, and the next name is tried.
                const int err = errno;
                if (withInfo)
                    unlinkat(target.info.get(), infoName.c_str(), 0);
                if (err == EEXIST)
                    continue;
                if (err == ENOENT) {
                    walkOutcome.chosenMissing = true;
                    m_out.result = TrashMove::Result::Missing;
                    return;
                }
                fail(shown, std::strerror(err));
                return;
            }
            // The name may have been given to another item between looking and moving: that one
            // goes back, untouched.
            const Mount moved = mountOf(target.files.get(), name.c_str());
            if (!moved.known || moved.dev != e.st.st_dev || moved.ino != e.st.st_ino) {
                // The record is removed only when the item got back to its place; if that rename
                // fails, the item stays in the trash together with its record.
                if (renameat2(target.files.get(), name.c_str(), e.parentFd, e.name->c_str(), RENAME_NOREPLACE) == 0 &&
                    withInfo)
                    unlinkat(target.info.get(), infoName.c_str(), 0);
                walkOutcome.add(shown, SafeTree::Problem::Changed, 0);
                m_out.result = TrashMove::Result::Refused;
                return;
            }
            m_out.result = TrashMove::Result::Moved;
            m_out.trash = target.shown;
            m_out.name = name;
            if (withInfo)
                m_out.infoPath = joined(target.shown, "info/" + infoName);
            return;
        }
        fail(shown, "no free name in " + target.shown);
    }

private:
    // Path= of the record: absolute in the home trash, relative to the mount point in a volume's.
    static std::string originalPath(const SafeTree::Entry& e, const Target& target)
    {
        std::string folder = pathOfFolder(e.parentFd);
        // The path as named serves only for the home trash; for a volume it might run through
        // links and not begin with the mount point. Cutting off the name leaves the folder with
        // its slash, which joined accepts.
        if (folder.empty() && target.topdir.empty())
            folder = e.walk ? e.path().substr(0, e.path().size() - e.name->size()) : std::string();
        if (folder.empty())
            return {};
        const std::string full = joined(folder, *e.name);
        if (target.topdir.empty())
            return full;
        const std::string& top = target.topdir;
        if (top == "/")
            return full.substr(1);
        // With top /mnt/usb, /mnt/usb/docs/a gives docs/a. /mnt/usb2/a begins alike but has no
        // slash at that position and gives nothing.
        if (full.compare(0, top.size(), top) != 0 || full.size() <= top.size() + 1 || full[top.size()] != '/')
            return {};
        return full.substr(top.size() + 1);
    }

    void fail(const std::string& shown, const std::string& why)
    {
        m_out.result = TrashMove::Result::Failed;
        m_out.error = shown + ": cannot move to the trash: " + why;
    }

    const TrashMove::Places& m_places;
    TrashMove::Outcome& m_out;
};

// A finished move stands whatever the walk noted. Otherwise a missing item counts as such only if
// no issue was recorded.
TrashMove::Outcome finish(const SafeTree::Outcome& walked, TrashMove::Outcome out)
{
    if (out.result == TrashMove::Result::Moved)
        return out;
    if (walked.chosenMissing && walked.issueCount == 0) {
        out.result = TrashMove::Result::Missing;
        out.error.clear();
        return out;
    }
    // Refusals made inside reach never get to Mover, so the result is derived from the kinds of
    // problem here.
    for (const SafeTree::Issue& issue : walked.issues) {
        if (issue.problem == SafeTree::Problem::Refused || issue.problem == SafeTree::Problem::Changed ||
            issue.problem == SafeTree::Problem::MountPoint)
            out.result = TrashMove::Result::Refused;
    }
    // Mover's own message goes first; the walk's first issue is used only when there is none.
    if (out.error.empty())
        out.error = walked.issues.empty() ? std::string("not moved to the trash") : walked.firstError();
    return out;
}

TrashMove::Outcome noTrash(const std::string& shown)
{
    TrashMove::Outcome out;
    out.error = shown + ": cannot move to the trash: this system has no trash";
    return out;
}

} // namespace

TrashMove::Outcome TrashMove::move(const std::string& path, const Places& places)
{
    // A path that would be refused goes on to reach even where there is no trash, so the caller
    // learns of the refusal instead.
    if (places.style == Places::Style::None && !SafeTree::pathRefusal(path))
        return noTrash(path);
    Outcome out;
    Mover mover(places, out);
    const SafeTree::Outcome walked =
        SafeTree::reach(path, [&mover](const SafeTree::Entry& e, SafeTree::Outcome& o) { mover(e, o); });
    return finish(walked, std::move(out));
}

TrashMove::Outcome TrashMove::move(const std::string& root, const std::vector<std::string>& components,
                                   const Places& places)
{
    if (places.style == Places::Style::None && !SafeTree::pathRefusal(root))
        return noTrash(root);
    Outcome out;
    Mover mover(places, out);
    const SafeTree::Outcome walked = SafeTree::reach(
        root, components, [&mover](const SafeTree::Entry& e, SafeTree::Outcome& o) { mover(e, o); });
    return finish(walked, std::move(out));
}

std::string TrashMove::percentEncode(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        // Where char is signed, bytes from 0x80 up would be negative, and the shift below would
        // index outside hex.
        const auto b = static_cast<unsigned char>(c);
        // Works byte by byte: a blank (0x20) becomes %20, and a two-byte UTF-8 character C3 A9
        // becomes %C3%A9. The slash stays, so the path keeps its components.
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~' || b == '/') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

std::string TrashMove::infoText(const std::string& path, std::time_t when)
{
    // The date is local time with no zone written. Encoding the path keeps a newline in a file
    // name from starting a new line of the record.
    struct tm local {};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + percentEncode(path) + "\nDeletionDate=" + date + "\n";
}

} // namespace platform
