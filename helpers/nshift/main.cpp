// nshift: night light for the quick actions on a GNOME-family desktop.
//
//   nshift STRENGTH    0 turns night light off; 1..100 turns it on
//
// Sets org.gnome.settings-daemon.plugins.color night-light-enabled through the desktop's own
// `gsettings` tool (found on PATH, run without a shell), so the change goes to whatever settings
// backend the session uses. Exit status: gsettings' own, 2 on bad arguments.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv)
{
    int strength = -1;
    if (argc == 2) {
        const std::string_view text(argv[1]);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), strength);
        if (error != std::errc() || end != text.data() + text.size())
            strength = -1;
    }
    if (strength < 0 || strength > 100) {
        std::fputs("usage: nshift STRENGTH (0 off, 1..100 on)\n", stderr);
        return 2;
    }
    char gsettings[] = "gsettings";
    char set[] = "set";
    char schema[] = "org.gnome.settings-daemon.plugins.color";
    char key[] = "night-light-enabled";
    char on[] = "true";
    char off[] = "false";
    char* args[] = {gsettings, set, schema, key, strength > 0 ? on : off, nullptr};
    pid_t pid = 0;
    const int spawnError = posix_spawnp(&pid, gsettings, nullptr, nullptr, args, environ);
    if (spawnError != 0) {
        std::fprintf(stderr, "nshift: gsettings: %s\n", std::strerror(spawnError));
        return 1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
