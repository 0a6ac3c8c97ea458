// srm: overwrites files in place, then removes them.
//
//   srm -f[s|E|m]vrz PATH...
//
//   -s  one pass of random data          -E  three passes (US DoE M205.1-2)
//   -m  seven passes (DoD 5220.22-M ECE)  none of them: 35 passes (Peter Gutmann)
//   -z  a final pass of zeros             -r  folders and everything in them
//   -v  one line per pass and per removed item on standard output
//   -f  never ask; make owner-read-only items writable, clear immutable flags
//
// With SRM_PROGRESS_FD set to an open descriptor, a line "pass P/N bytes B/T" goes there as each
// block of a pass is written (B of the T data bytes of the current file). It is an environment
// setting so that the arguments stay the flag and the path.
//
// An absolute PATH is reached from the folder holding it, as named; a relative one from the
// working folder. Below that, no link is followed and no mount point crossed. A file that other
// names (outside what was given) share is not overwritten: only the given name goes.
//
// Exit status 0 when every path was erased, 1 when anything was left (or data kept by other
// names), 2 on a usage error.
// SIGTERM, SIGINT and SIGHUP stop at the next block, leaving the current file in place.

#include "SecureEraser.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

int usage(const std::string& message)
{
    std::cerr << "srm: " << message << "\nusage: srm -f[s|E|m]vrz PATH..." << std::endl;
    return 2;
}

// The descriptor named by SRM_PROGRESS_FD when it is a plain number of an open descriptor above the
// standard three; -1 otherwise.
int progressDescriptor()
{
    const char* value = std::getenv("SRM_PROGRESS_FD");
    if (!value || !*value)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end != '\0' || fd <= STDERR_FILENO || fd > 1 << 20 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0)
        return -1;
    return static_cast<int>(fd);
}

} // namespace

int main(int argc, char** argv)
{
    srm::EraseOptions options;
    bool levelGiven = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        for (const char* c = argv[i] + 1; *c; ++c) {
            srm::EraseLevel level;
            switch (*c) {
            case 'f':
                options.force = true;
                continue;
            case 'v':
                options.verbose = true;
                continue;
            case 'r':
                options.recursive = true;
                continue;
            case 'z':
                options.zeroLast = true;
                continue;
            case 's':
                level = srm::EraseLevel::Simple;
                break;
            case 'E':
                level = srm::EraseLevel::DoE;
                break;
            case 'm':
                level = srm::EraseLevel::DoD7;
                break;
            default:
                return usage(std::string("unknown option -") + *c);
            }
            if (levelGiven && options.level != level)
                return usage("-s, -E and -m exclude each other");
            options.level = level;
            levelGiven = true;
        }
    }
    if (i >= argc)
        return usage("no path given");

    options.progressFd = progressDescriptor();
    if (options.progressFd >= 0)
        std::signal(SIGPIPE, SIG_IGN); // a closed progress pipe must not end the erase

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);

    srm::SecureEraser eraser(options, std::cout, std::cerr);
    eraser.setStopFlag(&g_stop);
    bool ok = true;
    for (; i < argc && !g_stop; ++i)
        ok = eraser.erase(argv[i]) && ok;
    ok = eraser.finish() && ok;
    return ok && !g_stop ? 0 : 1;
}
