#include "SessionCompositor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One of a process's files in /proc, whole up to `size` - 1 bytes; "" where
// it cannot be read.
void ProcessFile(pid_t pid, const char *what, char *text, std::size_t size) {
    text[0] = '\0';
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), what);
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    const ssize_t got = read(file, text, size - 1);
    close(file);
    text[got > 0 ? got : 0] = '\0';
}

// The name a process has in /proc.
void ProcessName(pid_t pid, char (&name)[64]) {
    ProcessFile(pid, "comm", name, sizeof name);
    name[std::strcspn(name, "\n")] = '\0';
}

// The process at the other end of a connected socket; 0 for none.
pid_t Peer(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return 0;
    return credentials.pid;
}

// The process serving WAYLAND_DISPLAY: a path, or a name in XDG_RUNTIME_DIR.
void WaylandServer(char (&name)[64]) {
    name[0] = '\0';
    const char *display = std::getenv("WAYLAND_DISPLAY");
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!display || !*display || (display[0] != '/' && (!runtime || !*runtime)))
        return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int written =
        display[0] == '/'
            ? std::snprintf(address.sun_path, sizeof address.sun_path, "%s", display)
            : std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", runtime, display);
    if (written <= 0 || static_cast<std::size_t>(written) >= sizeof address.sun_path)
        return;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return;
    // Connected and closed at once: the compositor sees a client come and
    // go, and says nothing of it.
    if (connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        if (const pid_t pid = Peer(socket))
            ProcessName(pid, name);
    close(socket);
}

// The parent of the X server of `d`: Xwayland's compositor.
void XServerParent(Display *d, char (&name)[64]) {
    name[0] = '\0';
    const pid_t server = d ? Peer(ConnectionNumber(d)) : 0;
    if (!server)
        return;
    char status[4096];
    ProcessFile(server, "status", status, sizeof status);
    const char *parent = std::strstr(status, "\nPPid:");
    const long pid = parent ? std::strtol(parent + 6, nullptr, 10) : 0;
    if (pid > 1)
        ProcessName(static_cast<pid_t>(pid), name);
}

} // namespace

Compositor SessionCompositor(Display *d) {
    char wayland[64], parent[64];
    WaylandServer(wayland);
    XServerParent(d, parent);
    return CompositorOfSession(SessionFacts{environ, wayland, parent});
}

Compositor CompositorToldOrSeen(const char *named, Display *d) {
    Compositor compositor = Compositor::Unknown;
    if (named && CompositorNamed(named, compositor))
        return compositor;
    return SessionCompositor(d);
}
