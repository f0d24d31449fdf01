/*
 * Gives a test its own session bus and KWin's input device on it, both child processes that are
 * waited for until they answer or end. StartSessionBus comes first, as it puts the bus's address
 * into the test's own environment, where the busctl that Busctl runs finds it. What the device's
 * program prints then tells its object's path and, later, libinput's matrix. The device is stopped
 * before the bus, since StopKWinDevice still asks the bus about the name.
 */
#include "KWinSession.h"

#include "ChildOutput.h"
#include "WaitFor.h"
#include "XServerStart.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZELCAL_KWIN_DEVICE
#error "ZELCAL_KWIN_DEVICE must name the program of KWin's input device"
#endif

bool StartSessionBus(SessionBus &bus, std::string &why) {
    bus.dir = MakeServerFolder("dbus");
    // Joined by the session's user as well as by root.
    chmod(bus.dir.c_str(), 0755);
    const std::string socket = bus.dir + "/bus";
    bus.address = "unix:path=" + socket;
    // The stream is a temporary, closed at the end of this statement, so the configuration is
    // whole on disk before dbus-daemon is started to read it.
    std::ofstream(bus.dir + "/session.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n  <listen>"
        << bus.address
        << "</listen>\n  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n    <allow user=\"*\"/>\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
           "</busconfig>\n";
    bus.pid = fork();
    if (bus.pid == 0) {
        BecomeTestServer();
        execl("/usr/bin/dbus-daemon", "dbus-daemon", "--nofork", "--nopidfile",
              ("--config-file=" + bus.dir + "/session.conf").c_str(), nullptr);
        _exit(127);
    }
    // Has to come before the first Busctl below, whose child inherits it.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    bool ended = false;
    std::string said;
    // The test of the pid comes first: after a failed fork it is -1, with which waitpid would look
    // at any child of the test.
    const bool answered = bus.pid > 0 && WaitFor([&] {
                              bool ok = false;
                              said =
                                  Busctl({"call", "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "GetId"},
                                         &ok);
                              // Ends the wait early if the daemon has died, and counts as a
                              // failure below even if the call was answered.
                              ended = waitpid(bus.pid, nullptr, WNOHANG) == bus.pid;
                              return ok || ended;
                          });
    if (!answered || ended) {
        why = "dbus-daemon (Debian's dbus-daemon package) gave no session bus at " + socket +
              (ended ? ": it ended" : ": ") + said;
        return false;
    }
    return true;
}

void StopSessionBus(SessionBus &bus) {
    EndTestServer(bus.pid);
    RemoveServerFolder(bus.dir);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool StartKWinDevice(const MockedTouchscreen &panel, KWinDevice &device, std::string &why) {
    ProgramOptions options;
    options.arguments = {"/dev/input/event" + std::to_string(panel.number)};
    options.environment = MockedInputEnvironment();
    device.program = StartProgram(ZELCAL_KWIN_DEVICE, options);
    const bool ready = WaitFor([&] {
        return StandardOutput(device.program).find("ready ") != std::string::npos ||
               !StillRunning(device.program);
    });
    const std::string said = StandardOutput(device.program);
    const std::size_t at = said.find("ready ");
    // The wait also succeeds when the program ended without a word, so only the mark itself proves
    // that the object is there.
    if (!ready || at == std::string::npos) {
        why = "KWin's input device (libkwin.so.5, Debian's kwin-common) did not come on the "
              "bus: " +
              said + StandardError(device.program);
        KillProgram(device.program);
        return false;
    }
    // Skips the 6 characters of "ready " and stops before the newline: with the mark at 0 and the
    // newline at 38, 32 characters from 6 on, as "/org/kde/KWin/InputDevice/event5".
    device.object = said.substr(at + 6, said.find('\n', at) - at - 6);
    return true;
}

void StopKWinDevice(KWinDevice &device) {
    KillProgram(device.program);
    // The name is free again once the bus has seen it go.
    WaitFor([] {
        // A device started while the name is still held could not take it and would exit.
        return Busctl({"call", "org.freedesktop.DBus", "/org/freedesktop/DBus",
                       "org.freedesktop.DBus", "NameHasOwner", "s", "org.kde.KWin"}) == "b false\n";
    });
}

std::string LibinputMatrix(KWinDevice &device) {
    const std::string said = StandardOutput(device.program);
    const std::string mark = "libinput matrix: ";
    // The program prints a line at each change, so the last one is the matrix now in force; before
    // the first, the answer is empty.
    const std::size_t at = said.rfind(mark);
    if (at == std::string::npos)
        return "";
    return said.substr(at + mark.size(), said.find('\n', at) - at - mark.size());
}

// Compares text, so `wanted` has to be spelled as %g prints it: "1 0 0 0 1 0", not "1.0 0.0" and
// so on.
bool WaitForLibinputMatrix(KWinDevice &device, const std::string &wanted) {
    return WaitFor([&] { return LibinputMatrix(device) == wanted; });
}

std::string Busctl(const std::vector<std::string> &arguments, bool *succeeded) {
    std::vector<std::string> command = {"/usr/bin/busctl", "--user"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return CommandOutput(command, {}, succeeded);
}
