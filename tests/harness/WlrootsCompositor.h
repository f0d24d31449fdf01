#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts a wlroots compositor for a test (sway, cage) on `outputs` outputs
// of memory (its headless backend) and the mocked touchscreens (its
// libinput backend, under umockdev's preload), drawn by pixman, with
// `runtime` as its runtime folder: libseat's noop seat told it is enabled
// and named seat0, the compositor's refusal of root quietened, and Xwayland
// started without those libraries. `more` (NAME=VALUE) is added to its
// environment; its output goes to `log`; `command` is what runs. The pid, or
// -1 where it could not fork.
pid_t StartWlrootsCompositor(const std::string &runtime, int outputs,
                             const std::vector<std::string> &more,
                             const std::vector<std::string> &command, const std::string &log);

// What a program of the compositor's session has to reach it, once its
// Wayland socket is in `runtime`: WAYLAND_DISPLAY and XDG_RUNTIME_DIR;
// empty where there is no socket.
std::vector<std::string> WaylandSession(const std::string &runtime);
