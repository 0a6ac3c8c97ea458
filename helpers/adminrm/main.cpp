// The privileged removal helper. The program starts it once per run through pkexec and keeps it
// until the program ends (end of input). It reads absolute paths, each ended by a NUL byte, and
// removes each like "rm -rf": a symbolic link is removed, never followed; relative paths, "/",
// empty paths and paths with "." or ".." are refused; no mount point inside is crossed. A below-request
// (a location, then an item below it) reaches the item from the location without following links.
// One answer line per path.

#include "platform/RemoveTree.h"
#include "platform/UniqueFd.h"
#include "platform/linux/AdminRemoveProtocol.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace platform::adminremove;

bool writeAll(const std::string& text)
{
    return platform::writeAll(STDOUT_FILENO, text);
}

std::string failure(std::string error)
{
    for (char& c : error) {
        if (c == '\n')
            c = ' '; // one line per answer
    }
    return kFailPrefix + error + '\n';
}

std::string answer(const std::string& path)
{
    std::string error;
    if (platform::removeTree(path, false, &error))
        return std::string(kOk) + '\n';
    return failure(error);
}

// An item below a location: nothing between the two is reached through a link.
std::string answerBelow(const std::string& location, const std::string& path)
{
    std::vector<std::string> components;
    if (!platform::SafeTree::componentsBelow(location, path, &components))
        return failure(path + ": not below " + location);
    const platform::SafeTree::Outcome outcome = platform::SafeTree::removeTree(location, components);
    if (outcome.ok() && outcome.chosenRemoved)
        return std::string(kOk) + '\n';
    return failure(outcome.issues.empty() ? path + ": not removed" : outcome.firstError());
}

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN); // a vanished program ends us through a failed write instead
    if (!writeAll(std::string(kReady) + '\n'))
        return 1;

    std::string request;
    std::vector<std::string> parts; // a below-request being read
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
            if (!tooLong && parts.empty() && request == kBelowRequest) {
                parts.push_back(request); // a location and an item follow
            } else if (!parts.empty() && parts.size() < 3) {
                parts.push_back(tooLong ? std::string() : request);
            }
            if (parts.empty() || parts.size() == 3) {
                const std::string reply = tooLong         ? std::string(kFailPrefix) + "path too long\n"
                                          : parts.empty() ? answer(request)
                                                          : answerBelow(parts[1], parts[2]);
                if (!writeAll(reply))
                    return 1;
                parts.clear();
            }
            request.clear();
            tooLong = false;
        }
    }
}
