/*
 * Runs a real sway for a test and reads its state through swaymsg. StartSway writes a
 * configuration into a fresh folder, starts the compositor, then fills the SwayCompositor in
 * stages: the IPC socket comes first, because the Xwayland display is asked for through it, and
 * the display last, proved by a connection. The queries need that socket and search swaymsg's JSON
 * as plain text. StopSway ends the process and removes the folder.
 */
#include "SwayCompositor.h"

#include "ChildOutput.h"
#include "FileContents.h"
#include "WaitFor.h"
#include "WlrootsCompositor.h"
#include "XServerStart.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Leaves the server folder in place, since the message sends the reader to the log in it.
[[noreturn]] void Fail(const SwayCompositor &sway, const std::string &what) {
    std::fprintf(stderr, "cannot start sway: %s; see %s/sway.log\n", what.c_str(),
                 sway.dir.c_str());
    std::abort();
}

std::string Config(const std::vector<SwayOutput> &outputs) {
    std::string text = "xwayland enable\ndefault_border none\n";
    int x = 0;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        text += "output HEADLESS-" + std::to_string(i + 1) + " resolution " +
                std::to_string(outputs[i].width) + "x" + std::to_string(outputs[i].height) +
                " position " + std::to_string(x) + " 0\n";
        // Each output begins where the one before it ends: widths 800 and 1024 put HEADLESS-1 at 0
        // 0 and HEADLESS-2 at 800 0.
        x += outputs[i].width;
    }
    return text;
}

} // namespace

SwayCompositor StartSway(const std::vector<SwayOutput> &outputs, bool withDevices) {
    SwayCompositor sway;
    sway.dir = MakeServerFolder("sway");
    std::ofstream(sway.dir + "/sway.conf") << Config(outputs);

    std::vector<std::string> environment = {
        // Started with no panel too, as a session before the panel is
        // plugged in.
        "WLR_LIBINPUT_NO_DEVICESX=1",
    };
    // Started with no input device, as a session before the panel is plugged
    // in. Only then: with it, wlroots 0.15 takes the devices there at start
    // only once libinput has more to say.
    if (!withDevices)
        environment.push_back("WLR_LIBINPUT_NO_DEVICES=1");
    sway.pid = StartWlrootsCompositor(sway.dir, static_cast<int>(outputs.size()), environment,
                                      {"sway", "-d", "-c", sway.dir + "/sway.conf"},
                                      sway.dir + "/sway.log");
    if (sway.pid < 0)
        Fail(sway, "fork");

    // Its IPC socket, then its Xwayland's display, asked of sway itself.
    if (!WaitFor([&] {
            for (const auto &entry : std::filesystem::directory_iterator(sway.dir))
                if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) {
                    sway.socket = entry.path().string();
                    return true;
                }
            // Nonzero means sway has already ended or cannot be waited for: the wait stops at once
            // with the socket still empty, which the check below turns into a failure.
            return waitpid(sway.pid, nullptr, WNOHANG) != 0;
        }) ||
        sway.socket.empty())
        Fail(sway, "no IPC socket");
    // Its Wayland socket, beside it.
    sway.session = WaylandSession(sway.dir);
    if (sway.session.empty())
        Fail(sway, "no Wayland socket");
    const std::string told = sway.dir + "/display";
    // The shell sway starts writes a .new file and renames it, so a reader finds no half-written
    // name. The outer wait repeats the request when swaymsg fails or no name turns up within two
    // seconds.
    if (!WaitFor([&] {
            bool ok = false;
            Swaymsg(sway,
                    {"exec", "echo $DISPLAY > " + told + ".new && mv " + told + ".new " + told},
                    &ok);
            if (!ok)
                return false;
            return WaitFor(
                [&] {
                    sway.display = ReadWholeFile(told);
                    // echo ends the name with a newline. With DISPLAY empty the file holds nothing
                    // else, so the name becomes empty and the wait goes on.
                    while (!sway.display.empty() && sway.display.back() == '\n')
                        sway.display.pop_back();
                    return !sway.display.empty();
                },
                std::chrono::seconds(2));
        }))
        Fail(sway, "no Xwayland display");
    if (!WaitFor([&] {
            Display *dpy = XOpenDisplay(sway.display.c_str());
            if (dpy)
                XCloseDisplay(dpy);
            return dpy != nullptr;
        }))
        Fail(sway, "Xwayland on " + sway.display + " does not answer");
    return sway;
}

void StopSway(SwayCompositor &sway) {
    // The process goes first, since its sockets and log lie in the folder.
    EndTestServer(sway.pid);
    RemoveServerFolder(sway.dir);
}

std::string Swaymsg(const SwayCompositor &sway, const std::vector<std::string> &arguments,
                    bool *succeeded) {
    std::vector<std::string> command = {"swaymsg", "-s", sway.socket};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return CommandOutput(command, {}, succeeded);
}

bool WaitForSwayTouch(const SwayCompositor &sway, int count) {
    return WaitFor([&] {
        const std::string inputs = Swaymsg(sway, {"-r", "-t", "get_inputs"});
        int touches = 0;
        for (std::size_t at = 0; (at = inputs.find("\"type\": \"touch\"", at)) != std::string::npos;
             ++at)
            ++touches;
        // An exact match: with count 1, two touch devices keep it waiting.
        return touches == count;
    });
}

std::vector<double> SwayTouchMatrix(const SwayCompositor &sway) {
    // The JSON's "calibration_matrix": [ a, b, c, d, e, f ] of the touch
    // device, read without a JSON library: the one such list there is.
    const std::string inputs = Swaymsg(sway, {"-r", "-t", "get_inputs"});
    std::vector<double> values;
    std::size_t at = inputs.find("\"calibration_matrix\"");
    if (at == std::string::npos)
        return values;
    at = inputs.find('[', at);
    std::size_t end = inputs.find(']', at);
    if (at == std::string::npos || end == std::string::npos)
        return values;
    std::string list = inputs.substr(at + 1, end - at - 1);
    // Spaces for commas let the stream read the numbers one after another: "[ 0.5, 0.0 ]" becomes
    // " 0.5  0.0 " and gives two values.
    for (char &c : list)
        if (c == ',')
            c = ' ';
    std::istringstream numbers(list);
    for (double value; numbers >> value;)
        values.push_back(value);
    return values;
}
