#pragma once
// The one way every remover, eraser and list builder reaches what the user chose.
//
// The folder holding the chosen item is opened as the user named it; from there on every
// component is opened relative to an open folder with O_NOFOLLOW, so no path string is resolved
// again between listing and acting: a folder swapped for a link (or for another folder) mid-run is
// refused, never followed. The walk never leaves the mount of the folder holding the chosen item:
// a mount point inside (a bind-mounted file included) is left alone and reported. A link is an
// entry of its own, never entered. Names are exact bytes.
//
// Walks are iterative: memory grows linearly with depth, at most Options::maxOpenFolders folders
// stay open (a closed one is reopened through "..", checked against the device and inode it had),
// and paths longer than PATH_MAX are never handed to the kernel whole.
//
// Standard C++ and POSIX only (the privileged helper and srm link it without Qt). Every call is
// self-contained and may run on any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace platform {

class SafeTree {
public:
    // ---- Refusals: pure functions, no file system access ----

    // Why a full path may not be acted on (empty, NUL inside, relative, "/" however spelled, or with
    // "." / ".." components), or nullptr when it may.
    static const char* pathRefusal(const std::string& path);
    // Why a single name below an anchor is not acceptable (empty, ".", "..", holds "/" or NUL).
    static const char* componentRefusal(const std::string& name);
    // The components of path below location (both acceptable full paths, path strictly below);
    // false otherwise.
    static bool componentsBelow(const std::string& location, const std::string& path,
                                std::vector<std::string>* components);
    // Folders never acted on as a whole, however they are reached: the home folder and the base
    // folders of the user's data (XDG's and the macOS Library's), of whoever we run as and of the
    // user a privileged helper runs for, and /root. Every walk refuses a chosen folder that is one
    // of these (same device and inode) or that lies directly in /home or /Users.
    static std::vector<std::string> protectedFolders();

    // ---- What a walk meets ----

    class Walk;

    // One entry met by a walk. Valid only during the call it is handed to.
    struct Entry {
        int parentFd = -1;       // the open folder holding the entry (may be an O_PATH descriptor)
        int fd = -1;             // folders in enter/leave: the folder itself, open for reading; else -1
        const std::string* name; // the entry's exact name in parentFd
        struct stat st {};       // the entry itself (never a link's target), as the walk found it
        std::size_t depth = 0;   // 0: the chosen item
        const Walk* walk = nullptr;

        // The entry's full path for messages and logs, built on demand (can be long).
        std::string path() const;
        bool isFolder() const { return S_ISDIR(st.st_mode); }
    };

    enum class Problem {
        Refused,    // the chosen path or a component was refused before anything was touched
        MountPoint, // another file system or a bind mount: left alone
        Changed,    // the entry became a link or another item between listing and acting
        Unreadable, // a folder that could not be opened or listed
        Failed,     // the action on it failed (errno says why)
        Stopped,    // the walk was stopped before it got here
    };
    static const char* describe(Problem problem);

    struct Issue {
        std::string path;
        Problem problem;
        int error;                // errno, 0 when none
        std::string text() const; // "path: reason"
    };

    // What really happened. A walk fills in problems; removeTree also counts what it removed.
    struct Outcome {
        static constexpr std::size_t kKeptIssues = 100; // details kept; issueCount counts them all

        std::vector<Issue> issues;
        std::uint64_t issueCount = 0;
        std::uint64_t removed = 0;  // entries removed (removeTree)
        bool chosenMissing = false; // the chosen item (or its folder) did not exist
        bool chosenRemoved = false; // removeTree: the chosen item is gone (missing counts)
        bool stopped = false;

        bool ok() const { return issueCount == 0 && !stopped; }
        void add(std::string path, Problem problem, int error);
        // The first issue as "path: reason", empty when none.
        std::string firstError() const;
    };

    // ---- The walk ----

    // Pre-order enter for folders, entry for everything else, post-order leave for folders whose
    // enter returned true. Entries of a folder are listed before its first one is handed out.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        // A folder, already opened and checked (Entry::fd). False: do not go inside, no leave.
        virtual bool enter(const Entry&) { return true; }
        // Files, links, devices, sockets, pipes.
        virtual void entry(const Entry&) {}
        virtual void leave(const Entry&) {}
        // Something the walk did not hand out (its reason); the outcome has it already.
        virtual void skipped(const Entry&, Problem, int /*error*/) {}
        // Polled before every step; true ends the walk (Outcome::stopped).
        virtual bool stopRequested() { return false; }
    };

    // The steps a test hook sees, each called just before the step happens.
    enum class Step {
        Reach, // opening or examining a component on the way to the chosen item, or the item itself
        Open,  // opening a folder to go inside (parentFd, name)
        Visit, // handing a non-folder to the visitor
        Leave, // handing a folder's leave to the visitor
    };
    using Hook = std::function<void(Step, int parentFd, const std::string& name, std::size_t depth)>;

    struct Options {
        // Folders of the calling user lacking owner rights are opened up (through their descriptor)
        // so they can be listed and emptied; for plain removal of the user's own read-only trees.
        bool makeOwnFoldersWritable = false;
        std::size_t maxOpenFolders = 64;
        Hook hook; // tests only
    };

    // Tests only: a hook every walk in this process calls besides its own (empty: none), so a test
    // reaches removers that take no options. Set it while no walk runs.
    static void setTestHook(Hook hook);

    // The chosen item by its full absolute path: its folder as named, the item itself as it is
    // (a link is an entry, never followed).
    static Outcome walk(const std::string& path, Visitor& visitor, const Options& options);
    // The chosen item root/components...: root as named, every component below without following
    // links. Empty components: root itself is the chosen item.
    static Outcome walk(const std::string& root, const std::vector<std::string>& components, Visitor& visitor,
                        const Options& options);

    // The chosen item folder/components... where folderFd is an open folder (AT_FDCWD: the working
    // folder), shown in messages as folderPath. Nothing above it is resolved again; every component
    // below it is opened without following links and must lie on the folder's mount.
    static Outcome walk(int folderFd, const std::string& folderPath,
                        const std::vector<std::string>& components, Visitor& visitor, const Options& options);

    // "rm -rf" of the chosen item over the same walk. Outcome::chosenRemoved tells whether it is
    // gone; issues list what was left and why.
    static Outcome removeTree(const std::string& path, const Options& options);
    static Outcome removeTree(const std::string& root, const std::vector<std::string>& components,
                              const Options& options);

    // The chosen item reached exactly as a walk reaches it (the same refusals, anchoring, mount and
    // protected-folder checks) but neither opened nor listed: act gets it once (Entry::fd -1,
    // Entry::parentFd the folder holding it) and adds to the outcome what went wrong. A missing
    // item sets chosenMissing and act is not called. For moves of the item as a whole.
    using Act = std::function<void(const Entry&, Outcome&)>;
    static Outcome reach(const std::string& path, const Act& act);
    static Outcome reach(const std::string& root, const std::vector<std::string>& components, const Act& act);

    // The same with default options.
    static Outcome walk(const std::string& path, Visitor& visitor);
    static Outcome walk(const std::string& root, const std::vector<std::string>& components,
                        Visitor& visitor);
    static Outcome removeTree(const std::string& path);
    static Outcome removeTree(const std::string& root, const std::vector<std::string>& components);

    // ---- Acting on an entry through descriptors ----

    // Opens the entry (relative to its folder, O_NOFOLLOW, close-on-exec) and checks it is still the
    // item the walk found (device and inode); -1 with errno set otherwise (ESTALE: another item).
    static int openEntry(const Entry& entry, int flags);
    // Sets the mode of the item open at fd (an O_PATH descriptor works too).
    static bool setMode(int fd, mode_t mode);
    // Clears the immutable and append-only flags of the item open at fd (not O_PATH); true when none
    // are left set (or the file system has no such flags).
    static bool clearProtectiveFlags(int fd);
    // Mount identity of the item open at fd (statx mount id; the device when the kernel has none).
    static std::uint64_t mountIdentity(int fd);
};

} // namespace platform
