/*
 * Walks folder trees through open descriptors instead of full paths, and checks after opening a
 * folder that it is still the item examined before. A Walk first opens its anchor, the folder
 * holding the chosen item, and only when that succeeds may run or runChosen follow. run keeps a
 * stack of folders and hands a visitor each folder before and after its contents, while runChosen
 * passes just the chosen item to a callback. Removal is a visitor that unlinks what it is handed.
 * Problems are collected in an Outcome that the caller owns and that must outlive the Walk.
 */
#include "platform/SafeTree.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

// For folders whose names are to be listed, which needs read permission. O_NOFOLLOW makes the open
// fail when the last component is a link.
constexpr int kReadFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// O_PATH needs no read permission on the folder itself. Such a descriptor serves as a starting
// point for further lookups but cannot be listed.
constexpr int kSearchFolder = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Where an item lives: the mount id when the kernel tells it, the device always.
struct MountKey {
    bool hasId = false;
    std::uint64_t id = 0;
    dev_t dev = 0;

    bool sameMount(const MountKey& other) const
    {
        if (dev != other.dev)
            return false;
        // The ids decide only when both are known. A bind mount of the same file system has an
        // equal device but another id, say 30 against 41, and counts as a different mount; without
        // ids the device alone decides.
        return !(hasId && other.hasId) || id == other.id;
    }
};

// lstat through statx, with the mount identity of the entry itself.
bool statEntry(int dirFd, const char* name, struct stat* st, MountKey* key)
{
    struct statx sx {};
    // An empty name asks about dirFd itself, which also works for O_PATH descriptors.
    // AT_NO_AUTOMOUNT keeps a mere look at an entry from mounting something there.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == 0 ? AT_EMPTY_PATH : 0);
    if (statx(dirFd, name, flags, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0)
        return false;
    *st = {};
    st->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st->st_ino = sx.stx_ino;
    st->st_mode = sx.stx_mode;
    st->st_nlink = sx.stx_nlink;
    st->st_uid = sx.stx_uid;
    st->st_gid = sx.stx_gid;
    st->st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st->st_size = off_t(sx.stx_size);
    st->st_blksize = blksize_t(sx.stx_blksize);
    st->st_blocks = blkcnt_t(sx.stx_blocks);
    st->st_atim = {time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)};
    st->st_mtim = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
    st->st_ctim = {time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
    if (key) {
        key->dev = st->st_dev;
        // A kernel that does not know the mount id leaves this bit clear, and the id must then not
        // be compared.
        key->hasId = (sx.stx_mask & STATX_MNT_ID) != 0;
        key->id = sx.stx_mnt_id;
    }
    return true;
}

// Inode numbers are unique only within one device, so both values must match.
bool sameItem(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Setting the descriptor to -1 makes a second call harmless. close may change errno, so callers
// that still need the error save it first.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Opens a folder by a path the user named (links followed, as the user meant them) for search
// only. Paths longer than the kernel takes are opened a slice at a time.
int openNamedFolder(const std::string& path)
{
    // PATH_MAX includes the terminating NUL, so a path of exactly that length is already too long
    // for one call.
    if (path.size() < PATH_MAX)
        return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t pos = 0;
    while (fd >= 0 && pos < path.size()) {
        while (pos < path.size() && path[pos] == '/')
            ++pos;
        if (pos >= path.size())
            break;
        size_t end = pos;
        // Take whole components while the slice stays well below the limit.
        for (;;) {
            size_t next = path.find('/', end);
            if (next == std::string::npos)
                next = path.size();
            // With names of 255 bytes and a PATH_MAX of 4096, eight names and their slashes fill 8
            // x 256 = 2048 bytes; the ninth would pass the half and starts the next slice. The
            // test end > pos lets the first name in whatever its length, so each slice makes
            // progress.
            if (next - pos >= PATH_MAX / 2 && end > pos)
                break;
            end = next;
            if (end >= path.size() || end - pos >= PATH_MAX / 2)
                break;
            ++end;
        }
        // Reached when a single component is itself too long; no slicing can help there.
        if (end - pos >= PATH_MAX) {
            ::close(fd);
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::string slice = path.substr(pos, end - pos);
        const int next = openat(fd, slice.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Callers read errno to tell why the open failed, so closing the previous folder must not
        // overwrite it.
        const int err = errno;
        ::close(fd);
        errno = err;
        fd = next;
        pos = end;
    }
    return fd;
}

// Reads every name of the folder open at fd (not "." or ".."). False with errno on failure.
bool listNames(int fd, std::vector<std::string>* names)
{
    // closedir closes the descriptor given to fdopendir, so the listing works on one of its own.
    // Opening "." anew also gives it a separate read position, and fd stays open for the caller.
    const int copy = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return false;
    DIR* dir = fdopendir(copy);
    if (!dir) {
        const int err = errno;
        ::close(copy);
        errno = err;
        return false;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // therefore zeroed before each call.
    errno = 0;
    while (const dirent* e = readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        names->emplace_back(n);
        errno = 0;
    }
    const int err = errno;
    closedir(dir);
    errno = err;
    return err == 0;
}

// stat follows links, so a protected path that is itself a link stands for its target. A path that
// does not exist matches nothing.
bool sameAs(const struct stat& st, const std::string& path)
{
    struct stat other;
    return stat(path.c_str(), &other) == 0 && sameItem(st, other);
}

std::string homeOf(uid_t uid)
{
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    // An unknown user is not an error: the call returns 0 and leaves found null, so both must be
    // checked. The empty result is ignored by addHome.
    if (getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

// A chosen folder that must never go as a whole: a protected folder, or someone's home (directly
// in /home or /Users). anchor: the folder holding it.
bool isProtectedFolder(const struct stat& st, const struct stat& anchor)
{
    // Compared by device and inode, not by spelling, so the folder is recognised whichever path
    // led to it. For "/home/user" the anchor is /home, and the item is protected whoever owns it.
    if (sameAs(anchor, "/home") || sameAs(anchor, "/Users"))
        return true;
    for (const std::string& folder : SafeTree::protectedFolders()) {
        if (sameAs(st, folder))
            return true;
    }
    return false;
}

} // namespace

// Built afresh from the environment and the user database on every call. Entries may repeat or
// name folders that do not exist, which does no harm because they are only compared with an
// existing item.
std::vector<std::string> SafeTree::protectedFolders()
{
    std::vector<std::string> out{"/root"};
    auto addHome = [&out](const std::string& home) {
        // A relative home would be resolved against the working directory and protect an unrelated
        // folder.
        if (home.empty() || home.front() != '/')
            return;
        out.push_back(home);
        for (const char* base :
             {"/.config", "/.cache", "/.local", "/.local/share", "/.local/state", "/Library",
              "/Library/Caches", "/Library/Application Support", "/Library/Preferences", "/Library/Logs"})
            out.push_back(home + base);
    };
    const char* home = std::getenv("HOME");
    addHome(home ? home : "");
    // These variables can move the folders out of the home, where the fixed list above would miss
    // them.
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const char* folder = std::getenv(variable);
        if (folder && folder[0] == '/')
            out.emplace_back(folder);
    }
    // HOME may differ from the user database, and the real user from the effective one, so all of
    // these homes are added.
    addHome(homeOf(getuid()));
    addHome(homeOf(geteuid()));
    // The user a helper started through pkexec or sudo works for.
    for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
        const char* uid = std::getenv(variable);
        char* end = nullptr;
        const unsigned long value = uid && *uid ? std::strtoul(uid, &end, 10) : 0;
        // The whole text must be a number: "1000" is taken, "1000x" is not. An unset or empty
        // variable yields the value 0 above, and this test keeps it from being read as user 0.
        if (uid && *uid && end && *end == 0)
            addHome(homeOf(uid_t(value)));
    }
    return out;
}

// One hook for the whole process, created on first use. A Walk copies it when constructed, so a
// later change does not reach a walk already set up.
static SafeTree::Hook& testHook()
{
    static SafeTree::Hook hook;
    return hook;
}

// ---- Refusals ----

const char* SafeTree::pathRefusal(const std::string& path)
{
    if (path.empty())
        return "empty path";
    // System calls stop at the first NUL, so they would act on a shorter path than the one checked
    // here.
    if (path.find('\0') != std::string::npos)
        return "path contains a NUL byte";
    if (path.front() != '/')
        return "relative path";
    // Doubled and trailing slashes are accepted: "//srv/" has the one component "srv". A path such
    // as "///" has none and therefore means the root folder.
    bool onlySlashes = true;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view component(path.data() + start, end - start);
        if (component == "." || component == "..")
            return "path with . or .. components";
        if (!component.empty())
            onlySlashes = false;
        start = end + 1;
    }
    return onlySlashes ? "the root folder" : nullptr;
}

// Each component is looked up by itself in an open folder. A slash would let one name pass through
// several folders, and ".." would lead out of the current one.
const char* SafeTree::componentRefusal(const std::string& name)
{
    if (name.empty())
        return "empty name";
    if (name == "." || name == "..")
        return "name . or ..";
    if (name.find('/') != std::string::npos)
        return "name with a slash";
    if (name.find('\0') != std::string::npos)
        return "name contains a NUL byte";
    return nullptr;
}

// Compares text only and does not touch the file system. Location "/srv/data/" with path
// "/srv/data//a/b" gives "a" and "b". On false the list may be empty but never holds names from an
// earlier call.
bool SafeTree::componentsBelow(const std::string& location, const std::string& path,
                               std::vector<std::string>* components)
{
    components->clear();
    std::string base = location;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // pathRefusal turns down "/", which is a valid location here, so that case is let past it.
    if ((base != "/" && pathRefusal(base)) || base.empty() || base.front() != '/' || pathRefusal(path))
        return false;
    // The slash at the end makes the match stop at a whole component: "/srv/database" is not below
    // "/srv/data".
    const std::string prefix = base == "/" ? base : base + '/';
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t start = prefix.size();
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            components->push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // The location itself, written with a trailing slash, passes the prefix test but leaves no
    // component, and is not below itself.
    return !components->empty();
}

const char* SafeTree::describe(Problem problem)
{
    switch (problem) {
    case Problem::Refused:
        return "refused";
    case Problem::MountPoint:
        return "a mount point, left alone";
    case Problem::Changed:
        return "changed while being worked on (a link or another item now), left alone";
    case Problem::Unreadable:
        return "cannot be opened or listed";
    case Problem::Failed:
        return "failed";
    case Problem::Stopped:
        return "stopped before it was reached";
    }
    return "failed";
}

std::string SafeTree::Issue::text() const
{
    std::string out = path + ": " + describe(problem);
    // An error of 0 means that the walk itself decided, without a failed system call, so there is
    // no reason to add.
    if (error != 0)
        out += std::string(" (") + std::strerror(error) + ")";
    return out;
}

void SafeTree::Outcome::add(std::string path, Problem problem, int error)
{
    // Counts past the limit on kept entries. Whether anything went wrong, and how often, is told
    // by issueCount, not by the size of the list.
    ++issueCount;
    if (issues.size() < kKeptIssues)
        issues.push_back({std::move(path), problem, error});
}

std::string SafeTree::Outcome::firstError() const
{
    return issues.empty() ? std::string() : issues.front().text();
}

// ---- The walk ----

class SafeTree::Walk {
public:
    Walk(Visitor& visitor, const Options& options, Outcome& outcome)
        : m_visitor(visitor), m_options(options), m_outcome(outcome)
    {
        // Two is the least that allows the current folder and its parent to be open together,
        // which leaving a folder needs. m_options is a copy, so the caller's options do not
        // change.
        if (m_options.maxOpenFolders < 2)
            m_options.maxOpenFolders = 2;
        m_testHook = testHook();
    }
    // run can return with folders still on the stack, so whatever is still open is closed here.
    ~Walk()
    {
        for (Frame& f : m_stack)
            closeFd(f.fd);
        closeFd(m_anchorFd);
    }

    // Joins the anchor's path, the names of the first depth frames and name: anchor "/srv" with
    // frames "a" and "b", depth 2 and name "c" gives "/srv/a/b/c". The result is for messages;
    // items are reached through descriptors.
    std::string pathOf(const std::string& name, std::size_t depth) const
    {
        std::string out = m_anchorPath;
        for (std::size_t i = 0; i < depth && i < m_stack.size(); ++i) {
            if (out.empty() || out.back() != '/')
                out += '/';
            out += m_stack[i].name;
        }
        if (out.empty() || out.back() != '/')
            out += '/';
        return out + name;
    }

    // Opens the anchor: the folder holding the chosen item.
    bool anchorByPath(const std::string& path)
    {
        if (const char* why = pathRefusal(path)) {
            m_outcome.add(path + " (" + why + ")", Problem::Refused, 0);
            return false;
        }
        std::string clean = path;
        // "/srv/data/" becomes anchor "/srv" and chosen "data"; without this the chosen name would
        // be empty. For "/data" the last slash is at 0 and the anchor is "/".
        while (clean.size() > 1 && clean.back() == '/')
            clean.pop_back();
        const size_t slash = clean.rfind('/');
        m_anchorPath = slash == 0 ? std::string("/") : clean.substr(0, slash);
        m_chosen = clean.substr(slash + 1);
        hook(Step::Reach, -1, m_anchorPath, 0);
        m_anchorFd = openNamedFolder(m_anchorPath);
        return anchorOpened();
    }

    bool anchorByComponents(const std::string& root, const std::vector<std::string>& components)
    {
        // With no components the root is itself the chosen item, and its own parent becomes the
        // anchor.
        if (components.empty())
            return anchorByPath(root);
        std::string shown = root;
        for (const std::string& c : components)
            shown += (shown.empty() || shown.back() == '/' ? "" : "/") + c;
        const char* why = pathRefusal(root);
        for (const std::string& c : components) {
            if (!why)
                why = componentRefusal(c);
        }
        if (why) {
            m_outcome.add(shown + " (" + why + ")", Problem::Refused, 0);
            return false;
        }
        m_anchorPath = root;
        hook(Step::Reach, -1, root, 0);
        m_anchorFd = openNamedFolder(root);
        // The last component is the chosen item and is not opened here. The flag is set only when
        // there are folders to pass between the root and that item, so a failure to open the root
        // itself is not reported as a change.
        m_belowRoot = m_anchorFd >= 0 && components.size() > 1;
        for (std::size_t i = 0; i + 1 < components.size() && m_anchorFd >= 0; ++i) {
            hook(Step::Reach, m_anchorFd, components[i], 0);
            // One component at a time, because O_NOFOLLOW guards only the last part of a path. On
            // failure the loop ends with errno kept for anchorOpened and m_anchorPath naming the
            // component that failed.
            const int next = openat(m_anchorFd, components[i].c_str(), kSearchFolder);
            const int err = errno;
            closeFd(m_anchorFd);
            m_anchorFd = next;
            errno = err;
            m_anchorPath += (m_anchorPath.back() == '/' ? "" : "/") + components[i];
        }
        m_chosen = components.back();
        return anchorOpened();
    }

    bool anchorByFolder(int folderFd, const std::string& shownFolder, const std::vector<std::string>& components)
    {
        std::string shown = shownFolder;
        for (const std::string& c : components)
            shown += (shown.empty() || shown.back() == '/' ? "" : "/") + c;
        // Unlike the form with a root path, the folder cannot be the chosen item itself, since no
        // parent is known for it.
        const char* why = components.empty() ? "no item named" : nullptr;
        for (const std::string& c : components) {
            if (!why)
                why = componentRefusal(c);
        }
        if (why) {
            m_outcome.add(shown + " (" + why + ")", Problem::Refused, 0);
            return false;
        }
        m_anchorPath = shownFolder;
        hook(Step::Reach, -1, shownFolder, 0);
        // Opens a descriptor of its own, so that closing the anchor leaves the caller's folderFd
        // open.
        m_anchorFd = openat(folderFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        MountKey folderKey;
        struct stat st;
        if (m_anchorFd >= 0 && !statEntry(m_anchorFd, "", &st, &folderKey))
            closeFd(m_anchorFd);
        for (std::size_t i = 0; i + 1 < components.size() && m_anchorFd >= 0; ++i) {
            hook(Step::Reach, m_anchorFd, components[i], 0);
            const int next = openat(m_anchorFd, components[i].c_str(), kSearchFolder);
            const int err = errno;
            closeFd(m_anchorFd);
            m_anchorFd = next;
            errno = err;
            m_anchorPath += (m_anchorPath.empty() || m_anchorPath.back() == '/' ? "" : "/") + components[i];
            MountKey key;
            // run compares items with the anchor's mount only. A mount crossed on the way from the
            // given folder to the anchor has to be caught here.
            if (m_anchorFd >= 0 && (!statEntry(m_anchorFd, "", &st, &key) || !key.sameMount(folderKey))) {
                closeFd(m_anchorFd);
                m_outcome.add(m_anchorPath, Problem::MountPoint, 0);
                return false;
            }
        }
        m_chosen = components.back();
        return anchorOpened();
    }

    void run()
    {
        MountKey anchorKey;
        struct stat anchorSt;
        if (!statEntry(m_anchorFd, "", &anchorSt, &anchorKey)) {
            m_outcome.add(m_anchorPath, Problem::Unreadable, errno);
            return;
        }
        // The anchor's mount is the reference for the whole walk: an item on any other mount is
        // skipped.
        m_mount = anchorKey;
        m_anchorSt = anchorSt;

        hook(Step::Reach, m_anchorFd, m_chosen, 0);
        // A chosen item that is not a folder is finished here, since the stack stays empty and the
        // loop does not run. m_missing is read only at this point, because items that vanish later
        // set it too.
        if (!visitName(m_anchorFd, m_chosen, 0)) {
            if (m_missing)
                m_outcome.chosenMissing = true;
            return;
        }
        while (!m_stack.empty()) {
            // Asked before each name and before each folder is left, so a single item is always
            // finished before the walk stops.
            if (m_visitor.stopRequested()) {
                stop();
                return;
            }
            Frame& top = m_stack.back();
            if (top.names.empty()) {
                if (!pop())
                    return;
                continue;
            }
            // The name is taken out before the visit, because pushing a folder can move the frames
            // in memory. After visitName, top must not be used again. The stack size is the depth
            // of the items inside the top folder.
            const std::string name = std::move(top.names.back());
            top.names.pop_back();
            if (!visitName(top.fd, name, m_stack.size()))
                continue;
        }
    }

    // The chosen item only: examined, checked and handed to act without going inside.
    void runChosen(const Act& act)
    {
        MountKey anchorKey;
        if (!statEntry(m_anchorFd, "", &m_anchorSt, &anchorKey)) {
            m_outcome.add(m_anchorPath, Problem::Unreadable, errno);
            return;
        }
        m_mount = anchorKey;
        hook(Step::Reach, m_anchorFd, m_chosen, 0);
        struct stat st;
        MountKey key;
        // A link is examined itself, not its target. A missing item is noted in the outcome
        // without counting as an issue.
        if (!statEntry(m_anchorFd, m_chosen.c_str(), &st, &key)) {
            if (errno == ENOENT)
                m_outcome.chosenMissing = true;
            else
                m_outcome.add(pathOf(m_chosen, 0), Problem::Unreadable, errno);
            return;
        }
        const Entry e = makeEntry(m_anchorFd, m_chosen, st, 0);
        if (!key.sameMount(m_mount)) {
            m_outcome.add(e.path(), Problem::MountPoint, 0);
            return;
        }
        if (S_ISDIR(st.st_mode) && isProtectedFolder(st, m_anchorSt)) {
            m_outcome.add(e.path(), Problem::Refused, 0);
            return;
        }
        act(e, m_outcome);
    }

private:
    // A folder being walked. Its index in m_stack is its depth, the chosen folder having 0. st is
    // what was seen before opening and serves to recognise the folder when it is reopened.
    struct Frame {
        int fd = -1; // -1 while closed to keep the number of open folders bounded
        std::string name;
        struct stat st {};
        std::vector<std::string> names; // still to visit, last first
    };

    // Called just before the name is opened or handed out, with -1 when no parent descriptor
    // exists yet.
    void hook(Step step, int parentFd, const std::string& name, std::size_t depth)
    {
        if (m_options.hook)
            m_options.hook(step, parentFd, name, depth);
        if (m_testHook)
            m_testHook(step, parentFd, name, depth);
    }

    bool anchorOpened()
    {
        // Relies on the errno left by the failed open. When the holding folder is missing, the
        // chosen item is missing as well, which is not an issue.
        if (m_anchorFd >= 0)
            return true;
        if (errno == ENOENT) {
            m_outcome.chosenMissing = true;
            return false;
        }
        // Below a root, a component that is a link now (or no folder) is refused, not followed.
        const Problem p =
            m_belowRoot && (errno == ELOOP || errno == ENOTDIR) ? Problem::Changed : Problem::Unreadable;
        m_outcome.add(m_anchorPath, p, errno);
        return false;
    }

    // The entry points at name and does not copy it, so it is usable only while that string lives
    // and parentFd stays open. fd is filled in by the caller for an open folder.
    Entry makeEntry(int parentFd, const std::string& name, const struct stat& st, std::size_t depth) const
    {
        Entry e;
        e.parentFd = parentFd;
        e.name = &name;
        e.st = st;
        e.depth = depth;
        e.walk = this;
        return e;
    }

    // The visitor is told as well as the outcome, so that removal knows the folder around this
    // item cannot go.
    void skip(const Entry& e, Problem problem, int err)
    {
        m_outcome.add(e.path(), problem, err);
        m_visitor.skipped(e, problem, err);
    }

    // Examines name in parentFd and hands it out (or pushes it when it is a folder to go into).
    // False when nothing was handed out.
    bool visitName(int parentFd, const std::string& name, std::size_t depth)
    {
        struct stat st;
        MountKey key;
        if (!statEntry(parentFd, name.c_str(), &st, &key)) {
            const int err = errno;
            if (err == ENOENT) {
                m_missing = true; // gone meanwhile: nothing to do
                return false;
            }
            // Nothing is known about the item, so the visitor receives an entry whose status is
            // all zero.
            struct stat none {};
            skip(makeEntry(parentFd, name, none, depth), Problem::Unreadable, err);
            return false;
        }
        Entry e = makeEntry(parentFd, name, st, depth);
        // Checked before opening. This also covers a single file with something mounted over it,
        // not just folders.
        if (!key.sameMount(m_mount)) {
            skip(e, Problem::MountPoint, 0);
            return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            hook(Step::Visit, parentFd, name, depth);
            m_visitor.entry(e);
            return true;
        }
        // Only at depth 0 is the parent the anchor that m_anchorSt describes, as the comparison
        // with /home requires.
        if (depth == 0 && isProtectedFolder(st, m_anchorSt)) {
            skip(e, Problem::Refused, 0);
            return false;
        }
        hook(Step::Open, parentFd, name, depth);
        int fd = openFolder(parentFd, name, st);
        if (fd < 0) {
            const int err = errno;
            // ELOOP and ENOTDIR mean that the name is a link or no folder by now. ESTALE is
            // openFolder's own sign for a different item, so it is not shown as a system error.
            skip(e, err == ELOOP || err == ENOTDIR || err == ESTALE ? Problem::Changed : Problem::Unreadable,
                 err == ESTALE ? 0 : err);
            return false;
        }
        MountKey opened;
        struct stat now;
        // Looks again through the descriptor: between the first look and the open, another folder
        // may have taken the name or been mounted over it.
        if (!statEntry(fd, "", &now, &opened) || !sameItem(now, st) || !opened.sameMount(m_mount)) {
            closeFd(fd);
            skip(e, opened.sameMount(m_mount) ? Problem::Changed : Problem::MountPoint, 0);
            return false;
        }
        // Removing entries needs write and search permission on the folder holding them: 0555
        // becomes 0755. The mask drops the file type bits and keeps the special ones. A failure
        // here is not reported; it shows when an entry cannot be removed.
        if (m_options.makeOwnFoldersWritable && st.st_uid == geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
            fchmod(fd, (st.st_mode | S_IRWXU) & 07777);
        Frame frame;
        frame.name = name;
        frame.st = st;
        // All names are read before the first one is handed out, so removing entries cannot
        // disturb a listing in progress.
        if (!listNames(fd, &frame.names)) {
            const int err = errno;
            closeFd(fd);
            skip(e, Problem::Unreadable, err);
            return false;
        }
        e.fd = fd;
        // A visitor that declines the folder gets no leave call for it, and its contents are not
        // visited.
        if (!m_visitor.enter(e)) {
            closeFd(fd);
            return true;
        }
        frame.fd = fd;
        push(std::move(frame));
        return true;
    }

    // Opens a folder for reading, without following a link, and checks it is the one examined.
    // The user's own folder without read or search rights is opened up through an O_PATH
    // descriptor first when the options allow.
    int openFolder(int parentFd, const std::string& name, const struct stat& st)
    {
        int fd = openat(parentFd, name.c_str(), kReadFolder);
        if (fd < 0 && errno == EACCES && m_options.makeOwnFoldersWritable && st.st_uid == geteuid()) {
            int pathFd = openat(parentFd, name.c_str(), kSearchFolder);
            struct stat now;
            // The item is compared before its mode is changed, so that another one now under this
            // name is not altered. Opening "." through pathFd then reaches this same folder
            // without looking up the name again. Every failure past the first open is reported as
            // EACCES.
            if (pathFd >= 0 && fstat(pathFd, &now) == 0 && sameItem(now, st) &&
                setMode(pathFd, (now.st_mode | S_IRWXU) & 07777))
                fd = openat(pathFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            else
                errno = pathFd >= 0 ? EACCES : errno;
            const int err = errno;
            closeFd(pathFd);
            errno = err;
        }
        if (fd < 0)
            return -1;
        struct stat now;
        // The name was looked up a second time by the open, so it may lead to another folder than
        // the one examined.
        if (fstat(fd, &now) != 0 || !sameItem(now, st)) {
            ::close(fd);
            errno = ESTALE;
            return -1;
        }
        return fd;
    }

    void push(Frame&& frame)
    {
        m_stack.push_back(std::move(frame));
        ++m_open;
        // Closes folders from the outermost inwards, so the open ones are always the run from
        // m_firstOpen to the top. With a limit of 2, pushing a third folder closes frame 0 and
        // leaves frames 1 and 2 open. The second condition keeps the top frame open in any case.
        while (m_open > m_options.maxOpenFolders && m_firstOpen + 1 < m_stack.size()) {
            closeFd(m_stack[m_firstOpen].fd);
            ++m_firstOpen;
            --m_open;
        }
    }

    // Leaves the top folder. False when the walk cannot go on.
    bool pop()
    {
        const std::size_t depth = m_stack.size() - 1;
        Frame& top = m_stack.back();
        int parentFd = m_anchorFd;
        if (depth > 0) {
            Frame& parent = m_stack[depth - 1];
            // The parent is needed to act on this folder by name, and it can be reopened only
            // while the child is still open. If it cannot be reached, neither can the names left
            // in it, so the whole walk ends.
            if (parent.fd < 0 && !reopen(parent, top)) {
                stop();
                return false;
            }
            parentFd = parent.fd;
        }
        hook(Step::Leave, parentFd, top.name, depth);
        Entry e = makeEntry(parentFd, top.name, top.st, depth);
        e.fd = top.fd;
        // The entry refers to the name and descriptor in top, so the frame is closed and dropped
        // only after the visitor returns.
        m_visitor.leave(e);
        closeFd(top.fd);
        --m_open;
        m_stack.pop_back();
        if (m_firstOpen > m_stack.size())
            m_firstOpen = m_stack.size();
        return true;
    }

    // Reopens a folder closed to save descriptors, from its child, and checks it is the same one.
    bool reopen(Frame& parent, const Frame& child)
    {
        int fd = openat(child.fd, "..", kReadFolder);
        // The parent's names are already listed, so a descriptor for lookups alone is enough to go
        // on with them.
        if (fd < 0)
            fd = openat(child.fd, "..", kSearchFolder);
        struct stat now;
        // If the child was moved meanwhile, ".." leads to its new parent, and this comparison
        // notices it.
        if (fd < 0 || fstat(fd, &now) != 0 || !sameItem(now, parent.st)) {
            const int err = fd < 0 ? errno : 0;
            closeFd(fd);
            const std::size_t depth = m_stack.size() - 2;
            m_outcome.add(pathOf(parent.name, depth), Problem::Changed, err);
            return false;
        }
        parent.fd = fd;
        ++m_open;
        // The child is the top frame, so its parent sits at size - 2. The folders further out
        // remain closed until the walk returns to them.
        m_firstOpen = m_stack.size() - 2;
        return true;
    }

    void stop()
    {
        // One issue in the name of the chosen item stands for all that was not reached. The
        // visitor gets no leave call for the folders still on the stack, so a removal leaves them
        // in place.
        m_outcome.stopped = true;
        if (!m_stack.empty())
            m_outcome.add(pathOf(m_stack.front().name, 0), Problem::Stopped, 0);
        for (Frame& f : m_stack)
            closeFd(f.fd);
        m_stack.clear();
    }

    Visitor& m_visitor;
    Options m_options;
    Hook m_testHook;
    Outcome& m_outcome;
    // Stays open for the life of the Walk, since the chosen item is acted on through it at the
    // very end.
    int m_anchorFd = -1;
    std::string m_anchorPath;
    std::string m_chosen;
    MountKey m_mount;
    std::vector<Frame> m_stack;
    std::size_t m_open = 0;      // frames with an open descriptor
    std::size_t m_firstOpen = 0; // frames below this index are closed
    // Set whenever an examined name turned out to be gone.
    bool m_missing = false;
    bool m_belowRoot = false; // the anchor was reached from a root without following links
    struct stat m_anchorSt {};

    friend struct SafeTree::Entry;
};

// Put together on request from the walk's current stack, so it must be called while the visitor or
// callback is handling the entry, not later.
std::string SafeTree::Entry::path() const
{
    return walk ? walk->pathOf(*name, depth) : *name;
}

SafeTree::Outcome SafeTree::walk(const std::string& path, Visitor& visitor, const Options& options)
{
    Outcome outcome;
    Walk w(visitor, options, outcome);
    // When the anchor cannot be opened, the outcome already holds the reason or the mark for a
    // missing item.
    if (w.anchorByPath(path))
        w.run();
    return outcome;
}

SafeTree::Outcome SafeTree::walk(const std::string& root, const std::vector<std::string>& components,
                                 Visitor& visitor, const Options& options)
{
    Outcome outcome;
    Walk w(visitor, options, outcome);
    if (w.anchorByComponents(root, components))
        w.run();
    return outcome;
}

// ---- Removal ----

namespace {

// Removes what the walk hands out, bottom up. A folder is removed only when everything in it went.
class RemoveVisitor : public SafeTree::Visitor {
public:
    explicit RemoveVisitor(SafeTree::Outcome& outcome) : m_outcome(outcome) {}

    bool enter(const SafeTree::Entry& e) override
    {
        // Entering a folder at depth 2 leaves three slots: those of its two parents keep their
        // marks, and its own starts clean. Slots left from deeper folders visited earlier are
        // dropped.
        m_failed.resize(e.depth + 1);
        m_failed[e.depth] = false;
        return true;
    }
    void entry(const SafeTree::Entry& e) override
    {
        // An item that vanished in the meantime has reached the wanted state and is counted as
        // removed.
        if (unlinkat(e.parentFd, e.name->c_str(), 0) == 0 || errno == ENOENT)
            gone(e);
        else
            failed(e, errno);
    }
    void leave(const SafeTree::Entry& e) override
    {
        // Something is left inside, so removing the folder would fail; passing the mark upwards
        // avoids a second issue for the same cause. If c in a/b/c fails, b is marked, leaving b
        // marks a, and a stays too.
        if (m_failed[e.depth]) {
            markParent(e.depth);
            return;
        }
        if (unlinkat(e.parentFd, e.name->c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            gone(e);
        else
            failed(e, errno);
    }
    // The walk has already recorded the issue, so only the parent is marked here.
    void skipped(const SafeTree::Entry& e, SafeTree::Problem, int) override { markParent(e.depth); }

    bool chosenGone = false;

private:
    void gone(const SafeTree::Entry& e)
    {
        ++m_outcome.removed;
        if (e.depth == 0)
            chosenGone = true;
    }
    void failed(const SafeTree::Entry& e, int err)
    {
        m_outcome.add(e.path(), SafeTree::Problem::Failed, err);
        markParent(e.depth);
    }
    void markParent(std::size_t depth)
    {
        // The chosen item has depth 0 and no parent in this list, as the anchor is not to be
        // removed.
        if (depth > 0 && depth - 1 < m_failed.size())
            m_failed[depth - 1] = true;
    }

    SafeTree::Outcome& m_outcome;
    std::vector<bool> m_failed; // per depth: something inside that folder was left
};

} // namespace

SafeTree::Outcome SafeTree::removeTree(const std::string& path, const Options& options)
{
    Outcome outcome;
    RemoveVisitor remover(outcome);
    {
        Walk w(remover, options, outcome);
        if (w.anchorByPath(path))
            w.run();
    }
    // A missing item counts as removed only when nothing else was reported.
    outcome.chosenRemoved = remover.chosenGone || (outcome.chosenMissing && outcome.issueCount == 0);
    return outcome;
}

SafeTree::Outcome SafeTree::removeTree(const std::string& root, const std::vector<std::string>& components,
                                       const Options& options)
{
    Outcome outcome;
    RemoveVisitor remover(outcome);
    {
        Walk w(remover, options, outcome);
        if (w.anchorByComponents(root, components))
            w.run();
    }
    outcome.chosenRemoved = remover.chosenGone || (outcome.chosenMissing && outcome.issueCount == 0);
    return outcome;
}

SafeTree::Outcome SafeTree::walk(int folderFd, const std::string& folderPath,
                                 const std::vector<std::string>& components, Visitor& visitor, const Options& options)
{
    Outcome outcome;
    Walk w(visitor, options, outcome);
    // folderFd remains the caller's to close, and folderPath serves only for messages.
    if (w.anchorByFolder(folderFd, folderPath, components))
        w.run();
    return outcome;
}

SafeTree::Outcome SafeTree::reach(const std::string& path, const Act& act)
{
    Outcome outcome;
    // A Walk needs a visitor, but runChosen does not call it; act receives the item instead, at
    // most once and while its folder is open.
    Visitor none;
    Walk w(none, Options(), outcome);
    if (w.anchorByPath(path))
        w.runChosen(act);
    return outcome;
}

SafeTree::Outcome SafeTree::reach(const std::string& root, const std::vector<std::string>& components,
                                  const Act& act)
{
    Outcome outcome;
    Visitor none;
    Walk w(none, Options(), outcome);
    if (w.anchorByComponents(root, components))
        w.runChosen(act);
    return outcome;
}

SafeTree::Outcome SafeTree::walk(const std::string& path, Visitor& visitor)
{
    return walk(path, visitor, Options());
}

SafeTree::Outcome SafeTree::walk(const std::string& root, const std::vector<std::string>& components,
                                 Visitor& visitor)
{
    return walk(root, components, visitor, Options());
}

SafeTree::Outcome SafeTree::removeTree(const std::string& path)
{
    return removeTree(path, Options());
}

SafeTree::Outcome SafeTree::removeTree(const std::string& root, const std::vector<std::string>& components)
{
    return removeTree(root, components, Options());
}

// Applies to walks set up from now on; an empty hook turns it off.
void SafeTree::setTestHook(Hook hook)
{
    testHook() = std::move(hook);
}

// ---- Acting through descriptors ----

int SafeTree::openEntry(const Entry& entry, int flags)
{
    // Flags that prevent following a link are added to whatever the caller asks for. The caller
    // closes the returned descriptor.
    const int fd = openat(entry.parentFd, entry.name->c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat now;
    if (fstat(fd, &now) != 0 || !sameItem(now, entry.st)) {
        ::close(fd);
        // Lets the caller tell a replaced item from one that could not be opened.
        errno = ESTALE;
        return -1;
    }
    return fd;
}

bool SafeTree::setMode(int fd, mode_t mode)
{
    // fchmod fails with EBADF on an O_PATH descriptor, which is the one error worth a second try
    // by another way.
    if (fchmod(fd, mode) == 0)
        return true;
    if (errno != EBADF)
        return false;
    // An O_PATH descriptor: its /proc link names exactly the item it holds.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return chmod(proc.c_str(), mode) == 0;
}

bool SafeTree::clearProtectiveFlags(int fd)
{
    int flags = 0;
    // These errors mean that the file system or kind of item has no such flags, so nothing stands
    // in the way; other errors count as failure.
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL;
    const int protective = FS_IMMUTABLE_FL | FS_APPEND_FL;
    if ((flags & protective) == 0)
        return true;
    // Only these two bits are cleared, and the other flags are written back as they were read.
    flags &= ~protective;
    return ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
}

std::uint64_t SafeTree::mountIdentity(int fd)
{
    struct stat st;
    MountKey key;
    if (!statEntry(fd, "", &st, &key))
        return 0;
    // Without a mount id the device stands in, so mounts of the same file system then share one
    // value. 0 means that the descriptor could not be examined.
    return key.hasId ? key.id : std::uint64_t(key.dev);
}

} // namespace platform
