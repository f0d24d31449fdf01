/*
 * Writes an xorg.conf for a dummy screen into a new folder and starts Xorg on it with the
 * environment that mocks the input devices. With hotplug on, the server is told to add devices
 * itself; with it off, each listed device gets its own section and a place in the layout. The
 * check for root and the needed files comes first, and a failure there ends the program.
 */
#include "KernelInputServer.h"

#include "MockedTouchscreen.h"
#include "XServerStart.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The server itself, not the wrapper in PATH, which would not take the
// preload from the environment.
const char *const Server = "/usr/lib/xorg/Xorg";
const char *const Libinput = "/usr/lib/xorg/modules/input/libinput_drv.so";
const char *const Evdev = "/usr/lib/xorg/modules/input/evdev_drv.so";

[[noreturn]] void Fail(const std::string &what) {
    std::fprintf(stderr, "cannot set up Xorg with kernel touchscreens: %s\n", what.c_str());
    std::abort();
}

std::string Config(const KernelServerSetup &setup) {
    const char *hotplug = setup.hotplug ? "true" : "false";
    std::string text = std::string("Section \"ServerFlags\"\n") + "  Option \"AutoAddDevices\" \"" +
                       hotplug + "\"\n  Option \"AutoEnableDevices\" \"" + hotplug +
                       "\"\n"
                       "  Option \"AutoAddGPU\" \"false\"\n"
                       "  Option \"DontVTSwitch\" \"true\"\n"
                       "EndSection\n" +
                       DummyScreenSections(setup.width, setup.height, setup.virtualSize);
    std::string layout = "Section \"ServerLayout\"\n  Identifier \"layout\"\n  Screen \"screen\"\n";
    // Under hotplug the loop does not run at all, so the layout names the screen alone.
    for (std::size_t i = 0; !setup.hotplug && i < setup.devices.size(); ++i) {
        const std::string node = "/dev/input/event" + std::to_string(setup.devices[i]);
        // The list of names may be shorter than the list of devices: with devices 20 and 21 and
        // the one name "Panel", the second is identified by its node, /dev/input/event21.
        const std::string name = i < setup.names.size() ? setup.names[i] : node;
        text += "Section \"InputDevice\"\n  Identifier \"" + name + "\"\n  Driver \"" +
                (setup.driver == KernelDriver::Libinput ? "libinput" : "evdev") +
                "\"\n  Option \"Device\" \"" + node + "\"\n" + setup.deviceOptions + "EndSection\n";
        // The identifier has to equal the one in the section above, as that is how the server
        // joins the two. Only the first device becomes the core pointer.
        layout += "  InputDevice \"" + name + "\"" + (i == 0 ? " \"CorePointer\"" : "") + "\n";
    }
    return text + layout + "EndSection\n";
}

} // namespace

bool KernelInputServerAvailable(std::string &why) {
    if (geteuid() != 0)
        why = "Xorg with a dummy screen needs root";
    else if (access(Server, X_OK) != 0 || access(Libinput, R_OK) != 0 || access(Evdev, R_OK) != 0)
        why = "needs xserver-xorg-core, xserver-xorg-input-libinput, xserver-xorg-input-evdev";
    else
        return true;
    return false;
}

RealXServer StartKernelInputServer(const KernelServerSetup &setup) {
    std::string why;
    if (!KernelInputServerAvailable(why))
        Fail(why);
    RealXServer server;
    server.dir = MakeServerFolder("xorg");
    const std::string config = server.dir + "/xorg.conf";
    const std::string configDir = server.dir + "/xorg.conf.d";
    std::ofstream(config) << Config(setup);
    // Made even without any class text, since -configdir names it in either case.
    mkdir(configDir.c_str(), 0755);
    if (!setup.classes.empty())
        std::ofstream(configDir + "/90-zelcal-test.conf") << setup.classes;
    const std::string log = server.dir + "/xorg.log";
    StartedServer started =
        StartXServer({Server, "-config", config, "-configdir", configDir, "-noreset", "-nolisten",
                      "tcp", "-novtswitch", "-sharevts", "-logfile", log},
                     "see " + log, MockedInputEnvironment());
    server.pid = started.pid;
    server.display = started.display;
    return server;
}
