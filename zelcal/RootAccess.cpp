#include "RootAccess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Root, as the server names users it admits: "localuser" then "root".
XServerInterpretedAddress RootAddress() {
    static char type[] = "localuser";
    static char value[] = "root";
    return {static_cast<int>(sizeof type - 1), static_cast<int>(sizeof value - 1), type, value};
}

// Whether the server admits the local user `name`; `control` false where
// it admits anyone.
bool Admitted(Display *d, const char *name, bool &control) {
    int count = 0;
    Bool enabled = False;
    XHostAddress *hosts = XListHosts(d, &count, &enabled);
    control = enabled;
    const std::size_t length = std::strlen(name);
    bool admitted = false;
    for (int i = 0; i < count; ++i) {
        if (hosts[i].family != FamilyServerInterpreted)
            continue;
        const auto *address = reinterpret_cast<XServerInterpretedAddress *>(hosts[i].address);
        // wlroots names its user with the string's end too: "root\0".
        const auto valueLength = static_cast<std::size_t>(address->valuelength);
        const bool sameLength =
            valueLength == length || (valueLength == length + 1 && address->value[length] == '\0');
        admitted = admitted ||
                   (address->typelength == 9 && std::memcmp(address->type, "localuser", 9) == 0 &&
                    sameLength && std::memcmp(address->value, name, length) == 0);
    }
    if (hosts)
        XFree(hosts);
    return admitted;
}

// Whether the server admits this process's user by name, as wlroots has
// its Xwayland do: root is admitted no other way then. Elsewhere root comes
// in as the user does, by the session's cookie (XAUTHORITY, which pkexec
// passes on), and nothing is widened.
bool AdmitsUserByName(Display *d) {
    const passwd *user = getpwuid(getuid());
    bool control = false;
    return user && Admitted(d, user->pw_name, control);
}

void Change(Display *d, bool admit) {
    XServerInterpretedAddress root = RootAddress();
    XHostAddress host{FamilyServerInterpreted, static_cast<int>(sizeof root),
                      reinterpret_cast<char *>(&root)};
    if (admit)
        XAddHost(d, &host);
    else
        XRemoveHost(d, &host);
    XSync(d, False);
}

} // namespace

bool AdmitRoot(Display *d, RootAccess &access) {
    bool control = false;
    if (geteuid() == 0 || !AdmitsUserByName(d) || Admitted(d, "root", control) || !control)
        return true;
    // The guard first, with a connection of its own, opened in it: whatever
    // becomes of zelcal from here on, root's access is taken back. It says
    // whether it could connect before anything is widened.
    char name[256];
    std::snprintf(name, sizeof name, "%s", DisplayString(d));
    int pipes[2], ready[2];
    if (pipe2(pipes, O_CLOEXEC) != 0)
        return false;
    if (pipe2(ready, O_CLOEXEC) != 0) {
        close(pipes[0]);
        close(pipes[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipes[1]);
        close(ready[0]);
        setsid();
        signal(SIGTERM, SIG_IGN);
        signal(SIGINT, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        Display *own = XOpenDisplay(name);
        const char said = own ? 'y' : 'n';
        if (write(ready[1], &said, 1) != 1 || !own)
            _exit(1);
        close(ready[1]);
        char byte;
        while (read(pipes[0], &byte, 1) < 0 && errno == EINTR) {
        }
        Change(own, false);
        XCloseDisplay(own);
        _exit(0);
    }
    close(pipes[0]);
    close(ready[1]);
    char said = 'n';
    while (pid > 0 && read(ready[0], &said, 1) < 0 && errno == EINTR) {
    }
    close(ready[0]);
    if (pid < 0 || said != 'y') {
        close(pipes[1]);
        if (pid > 0)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        return false;
    }
    access.guard = pipes[1];
    access.pid = pid;
    Change(d, true);
    return true;
}

void TakeBackRoot(RootAccess &access) {
    if (access.guard < 0)
        return;
    close(access.guard);
    access.guard = -1;
    while (waitpid(access.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    access.pid = -1;
}
