// The privileged removal helper. The program starts it once per run through pkexec and keeps it
// until the program ends (end of input). It reads absolute paths, each ended by a NUL byte, and
// removes each like "rm -rf": a symbolic link is removed, never followed; relative paths, "/",
// empty paths and paths with "." or ".." are refused. One answer line per path.

#include "platform/RemoveTree.h"
#include "platform/linux/AdminRemoveProtocol.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <unistd.h>

namespace {

using namespace platform::adminremove;

bool writeAll(const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::string answer(const std::string& path)
{
    std::string error;
    if (platform::removeTree(path, false, &error))
        return std::string(kOk) + '\n';
    for (char& c : error) {
        if (c == '\n')
            c = ' '; // one line per answer
    }
    return kFailPrefix + error + '\n';
}

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN); // a vanished program ends us through a failed write instead
    if (!writeAll(std::string(kReady) + '\n'))
        return 1;

    std::string request;
    bool tooLong = false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0; // the program has ended
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\0') {
                if (request.size() < kMaxRequest)
                    request.push_back(buffer[i]);
                else
                    tooLong = true;
                continue;
            }
            const std::string reply =
                tooLong ? std::string(kFailPrefix) + "path too long\n" : answer(request);
            if (!writeAll(reply))
                return 1;
            request.clear();
            tooLong = false;
        }
    }
}
