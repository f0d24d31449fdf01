/*
 * Writes a weston.ini into a fresh folder, forks weston with that folder as its XDG_RUNTIME_DIR,
 * and polls its log until it names the display Xwayland listens on. Both public starters go
 * through StartWeston; an empty host display picks the headless backend. A start that fails aborts
 * the program with weston's log, so what a caller gets back has a display that was announced.
 */
#include "NestedWeston.h"

#include "FileContents.h"
#include "WaitFor.h"
#include "XServerStart.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const NestedWeston &weston, const std::string &what) {
    std::fprintf(stderr, "cannot start weston with Xwayland: %s\n%s\n", what.c_str(),
                 ReadWholeFile(weston.dir + "/weston.log").c_str());
    std::abort();
}

} // namespace

namespace {

// Weston on `hostDisplay` (x11 backend) with these outputs, or on its
// headless backend where `hostDisplay` is empty.
NestedWeston StartWeston(const std::string &hostDisplay,
                         const std::vector<std::string> &transforms) {
    NestedWeston weston;
    weston.dir = MakeServerFolder("weston");
    std::ofstream config(weston.dir + "/weston.ini");
    config << "[core]\nxwayland=true\n";
    // The x11 backend calls its outputs X1, X2 and so on, so "normal" and "rotate-90" give X1
    // normal and X2 rotate-90.
    for (std::size_t i = 0; i < transforms.size(); ++i)
        config << "[output]\nname=X" << i + 1 << "\ntransform=" << transforms[i] << "\n";
    // Flushed before the fork, so that weston reads the whole file.
    config.close();

    const std::string log = weston.dir + "/weston.log";
    const std::string outputs = "--output-count=" + std::to_string(transforms.size());
    const std::string configArgument = "--config=" + weston.dir + "/weston.ini";
    const std::string logArgument = "--log=" + log;
    weston.pid = fork();
    if (weston.pid < 0)
        Fail(weston, "fork");
    if (weston.pid == 0) {
        // Xwayland ends with weston.
        BecomeTestServer();
        setenv("XDG_RUNTIME_DIR", weston.dir.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        if (hostDisplay.empty()) {
            unsetenv("DISPLAY");
            execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman",
                   configArgument.c_str(), logArgument.c_str(), "--socket=zelcal", nullptr);
        } else {
            setenv("DISPLAY", hostDisplay.c_str(), 1);
            execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", outputs.c_str(),
                   configArgument.c_str(), logArgument.c_str(), "--socket=zelcal", nullptr);
        }
        _exit(127);
    }
    // The log names Xwayland's display once weston listens for X clients;
    // the first of them starts it.
    const std::string listening = "xserver listening on display :";
    bool ended = false;
    // Two ways out return true: weston ended, which sets `ended`, or its log names a display. A
    // failed exec ends with 127 and is seen here too, so it does not cost the full minute.
    bool ready = WaitFor(
        [&] {
            int status;
            if (waitpid(weston.pid, &status, WNOHANG) == weston.pid) {
                ended = true;
                return true;
            }
            const std::string text = ReadWholeFile(log);
            std::size_t at = text.find(listening);
            if (at == std::string::npos)
                return false;
            // Steps to the colon that ends the searched text, so that it stays in the name:
            // "display :2" gives ":2".
            at += listening.size() - 1;
            weston.display = text.substr(at, text.find_first_not_of("0123456789", at + 1) - at);
            return true;
        },
        std::chrono::seconds(60));
    if (ended) {
        weston.pid = -1;
        Fail(weston, "weston ended (is the weston package installed?)");
    }
    if (!ready)
        Fail(weston, "no Xwayland display within a minute");
    return weston;
}

} // namespace

NestedWeston StartNestedWeston(const std::string &hostDisplay,
                               const std::vector<std::string> &transforms) {
    return StartWeston(hostDisplay, transforms);
}

NestedWeston StartHeadlessWeston() {
    return StartWeston("", {});
}

// The folder goes last: weston's log and runtime folder are in it.
void StopNestedWeston(NestedWeston &weston) {
    EndTestServer(weston.pid);
    RemoveServerFolder(weston.dir);
}
