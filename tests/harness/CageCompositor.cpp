#include "CageCompositor.h"

#include "FileContents.h"
#include "MockedTouchscreen.h"
#include "WaitFor.h"
#include "WlrootsCompositor.h"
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

    // As the cage measured here: started with no device needed, it takes
    // the panels there at its start once libinput has an event of theirs,
    // their first touch, which no window gets then; panels plugged in
    // later it takes at once.
    cage.pid = StartWlrootsCompositor(cage.dir, 1, {"WLR_LIBINPUT_NO_DEVICES=1"},
                                      {"cage", "-d", "--", "sh", "-c", application},
                                      cage.dir + "/cage.log");
    if (cage.pid < 0)
        Fail(cage, "fork");

    if (!WaitFor([&] {
            cage.display = ReadWholeFile(told);
            while (!cage.display.empty() && cage.display.back() == '\n')
                cage.display.pop_back();
            return !cage.display.empty() || waitpid(cage.pid, nullptr, WNOHANG) != 0;
        }) ||
        cage.display.empty())
        Fail(cage, "its application was told no Xwayland display");
    cage.session = WaylandSession(cage.dir);
    if (cage.session.empty())
        Fail(cage, "no Wayland socket");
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
