#pragma once
// Overwrites files in place and removes them: every pass writes the file's allocated extents (holes
// hold no data) in large blocks and reaches the device (fdatasync) before the next; then the file
// is truncated, renamed to a random name in its folder and unlinked.
//
// Everything is reached through the shared anchored walk: the folder holding the given item as it
// is named (a relative path: from the working folder, every component without following links),
// every item below it without following a link, never across a mount point, names as exact bytes,
// iteratively. Links, sockets, pipes and device nodes are unlinked without being opened. A file
// whose data other names share is overwritten only once the last of its names is reached within
// the run; otherwise only the given name goes and the run reports the data as not erased.
// One instance per run, single-threaded.

#include "ErasePattern.h"
#include "RandomStream.h"
#include "platform/SafeTree.h"

#include <csignal>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace srm {

struct PassReport {
    const std::string& path;
    int pass; // 1-based
    int total;
    const ErasePattern& pattern;
    int fd; // the file (write-only), written and synced up to this pass
};

struct EraseOptions {
    EraseLevel level = EraseLevel::Gutmann;
    bool force = false;     // make an owner-read-only item writable, clear protective flags
    bool verbose = false;   // one line per pass and per removed item on the output stream
    bool recursive = false; // descend into folders
    bool zeroLast = false;  // a final pass of zeros
    // Where "pass P/N bytes B/T" lines go as each block of a pass is written (-1: nowhere). A
    // reader that goes away only ends the reports, never the erase.
    int progressFd = -1;
    std::size_t blockSize = 4u << 20;
};

// A run of bytes of a file that holds data.
struct Extent {
    off_t offset;
    off_t length;
};

class SecureEraser {
public:
    SecureEraser(EraseOptions options, std::ostream& out, std::ostream& err);
    ~SecureEraser();
    SecureEraser(const SecureEraser&) = delete;
    SecureEraser& operator=(const SecureEraser&) = delete;

    // Called after every pass (tests look at the file through it).
    void setPassHook(std::function<void(const PassReport&)> hook) { m_passHook = std::move(hook); }
    // Called before each step of the walk (tests swap items through it).
    void setWalkHook(platform::SafeTree::Hook hook) { m_walkHook = std::move(hook); }
    // Set from a signal handler: the run stops at the next block and leaves the current file.
    void setStopFlag(const volatile std::sig_atomic_t* flag) { m_stop = flag; }

    // Erases one path as given on the command line. False when anything could not be erased
    // (each failure has been reported on the error stream).
    bool erase(const std::string& path);
    // Reports every file of which only some names were removed while other names keep its data.
    // False when there is any.
    bool finish();

    // The parts of the file open at fd (size bytes long) that hold data, in order.
    static std::vector<Extent> dataExtents(int fd, off_t size);

private:
    class Visitor;

    bool eraseEntry(const platform::SafeTree::Entry& entry);
    bool eraseFile(const platform::SafeTree::Entry& entry, const std::string& path);
    int openForWriting(const platform::SafeTree::Entry& entry);
    bool overwrite(int fd, const std::string& path, const std::vector<Extent>& extents);
    bool writePass(int fd, const std::vector<Extent>& extents, const ErasePattern& pattern, int pass,
                   int passes);
    void reportProgress(int pass, int passes, off_t done, off_t total);
    bool removeName(int dirFd, const std::string& name, const std::string& path, bool folder);
    std::string randomName(std::size_t length);
    bool stopped() const { return m_stop && *m_stop; }
    bool fail(const std::string& path, int error);
    bool fail(const std::string& path, const char* message);

    EraseOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    RandomStream m_random;
    std::function<void(const PassReport&)> m_passHook;
    platform::SafeTree::Hook m_walkHook;
    const volatile std::sig_atomic_t* m_stop = nullptr;
    unsigned char* m_buffer = nullptr;
    std::size_t m_bufferSize = 0; // of each of the two halves of m_buffer
    // Files whose names were removed while other names kept their data: (device, inode) → a path.
    std::map<std::pair<dev_t, ino_t>, std::string> m_dataKept;
};

} // namespace srm
