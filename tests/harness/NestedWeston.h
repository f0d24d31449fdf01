#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Xwayland under weston's X11 backend, nested in an X server of the test's
// own: an X server whose RandR reports every rotation and reflection of its
// outputs, as the compositor turns them. The compositor turns the input
// itself, so on it the matrix is what can be checked, not touches.
struct NestedWeston {
    pid_t pid = -1;
    std::string dir;     // its XDG_RUNTIME_DIR, configuration and log
    std::string display; // Xwayland's, e.g. ":2"
};

// Starts weston on `hostDisplay` with one output for each of `transforms`
// (weston.ini's words: "normal", "rotate-90", "flipped-rotate-270" ...), side by
// side, and waits until its Xwayland takes connections. Aborts the test
// program, with weston's log, if it cannot: a machine without weston fails
// these tests, it does not pass them.
NestedWeston StartNestedWeston(const std::string &hostDisplay,
                               const std::vector<std::string> &transforms);

// Starts weston on its headless backend, with one output of its own and no
// input device, and waits until its Xwayland takes connections.
NestedWeston StartHeadlessWeston();

// Stops weston, and with it Xwayland.
void StopNestedWeston(NestedWeston &weston);
