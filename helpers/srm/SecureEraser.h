#pragma once
// Overwrites files in place and removes them: every pass writes the whole length in large blocks
// and reaches the device (fdatasync) before the next; then the file is truncated, renamed to a
// random name in its folder and unlinked. Symbolic links, sockets, pipes and device nodes are
// unlinked without being opened, so nothing outside the given path is ever touched; folders
// (with recursion) are walked through descriptors, never by re-resolving paths, and the walk
// stays on the file system it started on. One instance per run, single-threaded.

#include "ErasePattern.h"
#include "RandomStream.h"

#include <csignal>
#include <functional>
#include <ostream>
#include <string>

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
    bool force = false;     // make an owner-read-only file or folder writable instead of failing
    bool verbose = false;   // one line per pass and per removed item on the output stream
    bool recursive = false; // descend into folders
    bool zeroLast = false;  // a final pass of zeros
    std::size_t blockSize = 4u << 20;
};

class SecureEraser {
public:
    SecureEraser(EraseOptions options, std::ostream& out, std::ostream& err);

    // Called after every pass (tests look at the file through it).
    void setPassHook(std::function<void(const PassReport&)> hook) { m_passHook = std::move(hook); }
    // Set from a signal handler: the run stops at the next block and leaves the current file.
    void setStopFlag(const volatile std::sig_atomic_t* flag) { m_stop = flag; }

    // Erases one path as given on the command line. False when anything could not be erased
    // (each failure has been reported on the error stream).
    bool erase(const std::string& path);

private:
    bool eraseEntry(int dirFd, const std::string& name, const std::string& path, bool topLevel, dev_t device);
    bool eraseFile(int dirFd, const std::string& name, const std::string& path);
    bool eraseFolder(int dirFd, const std::string& name, const std::string& path, dev_t device);
    bool overwrite(int fd, const std::string& path, off_t size);
    bool writePass(int fd, off_t size, const ErasePattern& pattern);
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
    const volatile std::sig_atomic_t* m_stop = nullptr;
    unsigned char* m_buffer = nullptr;
    std::size_t m_bufferSize = 0; // of each of the two halves of m_buffer

public:
    ~SecureEraser();
    SecureEraser(const SecureEraser&) = delete;
    SecureEraser& operator=(const SecureEraser&) = delete;
};

} // namespace srm
