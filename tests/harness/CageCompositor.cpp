#include "CageCompositor.h"

#include "FileContents.h"
#include "MockedTouchscreen.h"
#include "WaitFor.h"
#include "XServerStart.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Fail(const CageCompositor &cage, const std::string &what) {
    std::fprintf(stderr, "cannot start cage: %s; see %s/cage.log\n", what.c_str(),
                 cage.dir.c_str());
    std::abort();
}

} // namespace

CageCompositor StartCage() {
    CageCompositor cage;
    cage.dir = MakeServerFolder("cage");
    const std::string told = cage.dir + "/display";
    // cage runs one application and ends with it: this one tells the
    // display cage gave it, then waits for as long as cage runs.
    const std::string application = "echo \"$DISPLAY\" > " + told + ".new && mv " + told + ".new " +
                                    told + " && exec sleep infinity";

    std::vector<std::string> environment = {
        "XDG_RUNTIME_DIR=" + cage.dir,
        "WLR_BACKENDS=headless,libinput",
        "WLR_HEADLESS_OUTPUTS=1",
        // As the cage measured here: started with no device needed, it
        // takes the panels there at its start once libinput has an event
        // of theirs, their first touch, which no window gets then; panels
        // plugged in later it takes at once.
        "WLR_LIBINPUT_NO_DEVICES=1",
        "WLR_RENDERER=pixman",
        "LIBSEAT_BACKEND=noop",
        std::string("WLR_XWAYLAND=") + ZELCAL_XWAYLAND_WITHOUT_SHIMS,
    };
    for (const std::string &variable : MockedInputEnvironment()) {
        if (variable.rfind("LD_PRELOAD=", 0) == 0)
            environment.push_back(variable + ":" + ZELCAL_SEAT_ALWAYS_ENABLED + ":" +
                                  ZELCAL_ROOT_DROP_REFUSED);
        else
            environment.push_back(variable);
    }
    const std::string log = cage.dir + "/cage.log";
    cage.pid = fork();
    if (cage.pid < 0)
        Fail(cage, "fork");
    if (cage.pid == 0) {
        BecomeTestServer();
        int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, 1);
        dup2(file, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XAUTHORITY");
        for (const std::string &variable : environment)
            putenv(const_cast<char *>(variable.c_str()));
        execlp("cage", "cage", "-d", "--", "sh", "-c", application.c_str(), nullptr);
        _exit(127);
    }

    if (!WaitFor([&] {
            cage.display = ReadWholeFile(told);
            while (!cage.display.empty() && cage.display.back() == '\n')
                cage.display.pop_back();
            return !cage.display.empty() || waitpid(cage.pid, nullptr, WNOHANG) != 0;
        }) ||
        cage.display.empty())
        Fail(cage, "its application was told no Xwayland display");
    // Xwayland starts with the first client that connects.
    if (!WaitFor([&] {
            Display *dpy = XOpenDisplay(cage.display.c_str());
            if (dpy)
                XCloseDisplay(dpy);
            return dpy != nullptr;
        }))
        Fail(cage, "Xwayland on " + cage.display + " does not answer");
    return cage;
}

void StopCage(CageCompositor &cage) {
    // Its application and its Xwayland share its process group.
    if (cage.pid > 0)
        kill(-cage.pid, SIGTERM);
    EndTestServer(cage.pid);
    RemoveServerFolder(cage.dir);
}

int CageLostTouches(const CageCompositor &cage) {
    const std::string log = ReadWholeFile(cage.dir + "/cage.log");
    int count = 0;
    for (std::size_t at = 0;
         (at = log.find("could not create touch point", at)) != std::string::npos; ++at)
        ++count;
    return count;
}

bool CageReads(const CageCompositor &cage, int number) {
    // The node is a pseudo-terminal's, which the process holds open.
    std::error_code error;
    const std::filesystem::path behind = std::filesystem::read_symlink(
        MockedInputRoot() + "/dev/input/event" + std::to_string(number), error);
    if (error)
        return false;
    const std::string fds = "/proc/" + std::to_string(cage.pid) + "/fd";
    for (const auto &entry : std::filesystem::directory_iterator(fds, error))
        if (std::filesystem::read_symlink(entry.path(), error) == behind)
            return true;
    return false;
}
