/*
 * Forks a child that becomes a headless compositor, and later finds the Wayland socket it opened
 * so that clients can be pointed at it. The argument list and environment strings are built before
 * the fork, and the child uses its own copy of them. The parent returns at once, without waiting
 * for the socket, so the session lookup may come back empty and has to be repeated until it does
 * not.
 */
#include "WlrootsCompositor.h"

#include "MockedTouchscreen.h"
#include "XServerStart.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

pid_t StartWlrootsCompositor(const std::string &runtime, int outputs,
                             const std::vector<std::string> &more,
                             const std::vector<std::string> &command, const std::string &log) {
    std::vector<std::string> environment = {
        "XDG_RUNTIME_DIR=" + runtime,
        "WLR_BACKENDS=headless,libinput",
        "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs),
        "WLR_RENDERER=pixman",
        "LIBSEAT_BACKEND=noop",
        std::string("WLR_XWAYLAND=") + ZELCAL_XWAYLAND_WITHOUT_SHIMS,
    };
    // A later entry wins, because each putenv replaces the earlier value of its name: `more`
    // overrides the defaults above, and the mock's variables override both.
    environment.insert(environment.end(), more.begin(), more.end());
    for (const std::string &variable : MockedInputEnvironment()) {
        // The two libraries join the mock's colon-separated list; an LD_PRELOAD entry of their own
        // would replace the mock's.
        if (variable.rfind("LD_PRELOAD=", 0) == 0)
            environment.push_back(variable + ":" + ZELCAL_SEAT_ALWAYS_ENABLED + ":" +
                                  ZELCAL_ROOT_DROP_REFUSED);
        else
            environment.push_back(variable);
    }
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    BecomeTestServer();
    int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 1);
    dup2(file, 2);
    // Cleared before the new environment is put in, so that `more` can still set any of these.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XAUTHORITY"})
        unsetenv(variable);
    // putenv keeps the pointer and makes no copy; the strings last because this frame is never
    // left before execvp.
    for (const std::string &variable : environment)
        putenv(const_cast<char *>(variable.c_str()));
    execvp(argv[0], argv.data());
    // Not exit(), which would run the test program's exit handlers in the child too.
    _exit(127);
}

std::vector<std::string> WaylandSession(const std::string &runtime) {
    for (const auto &entry : std::filesystem::directory_iterator(runtime)) {
        const std::string name = entry.path().filename().string();
        // "wayland-1" is taken, while its lock file "wayland-1.lock" is passed over for its dot.
        if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
            return {"WAYLAND_DISPLAY=" + name, "XDG_RUNTIME_DIR=" + runtime};
    }
    return {};
}
