#include "VirtualScreen.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void Fail(const char *what) {
    std::fprintf(stderr, "cannot start Xvfb: %s\n", what);
    std::abort();
}

struct SharedScreens {
    std::map<std::pair<int, int>, VirtualScreen> screens;
    ~SharedScreens() {
        for (auto &entry : screens)
            StopVirtualScreen(entry.second);
    }
};

} // namespace

VirtualScreen StartVirtualScreen(int width, int height, const std::string &secondScreen) {
    int ready[2];
    if (pipe(ready) != 0)
        Fail("pipe");
    std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(ready[1]);

    pid_t pid = fork();
    if (pid < 0)
        Fail("fork");
    if (pid == 0) {
        close(ready[0]);
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::string second = secondScreen + "x24";
        const char *argv[] = {"Xvfb",       "-displayfd",   fd.c_str(), "-screen",  "0",
                              size.c_str(), "-nolisten",    "tcp",      "-noreset", "-screen",
                              "1",          second.c_str(), nullptr};
        if (secondScreen.empty())
            argv[9] = nullptr;
        execvp("Xvfb", const_cast<char **>(argv));
        _exit(127);
    }
    close(ready[1]);

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    for (;;) {
        pollfd wait{ready[0], POLLIN, 0};
        int polled = poll(&wait, 1, 60000);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            Fail("no display number within a minute");
        char c;
        ssize_t got = read(ready[0], &c, 1);
        if (got <= 0)
            Fail("Xvfb ended before it was ready (is the xvfb package installed?)");
        if (c == '\n')
            break;
        number += c;
    }
    close(ready[0]);
    return {pid, ":" + number};
}

void StopVirtualScreen(VirtualScreen &screen) {
    if (screen.pid <= 0)
        return;
    kill(screen.pid, SIGTERM);
    waitpid(screen.pid, nullptr, 0);
    screen.pid = -1;
}

const VirtualScreen &SharedVirtualScreen(int width, int height) {
    static SharedScreens shared;
    auto key = std::make_pair(width, height);
    auto found = shared.screens.find(key);
    if (found == shared.screens.end())
        found = shared.screens.emplace(key, StartVirtualScreen(width, height)).first;
    return found->second;
}
