/*
 * Runs a real Xorg for a test, with pseudo-terminals in place of serial touch panels.
 * StartRealXServer opens the terminals before it writes xorg.conf, since the configuration names
 * their slave sides, and starts the server last. The test then feeds touches into a master side
 * with SendPanelPacket, while the monitors are changed by running xrandr on the server's display.
 * RealXServer carries the descriptors, the folder and the display between these calls until
 * StopRealXServer ends it.
 */
#include "RealXServer.h"

#include "XServerStart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char *const DriverModule = "/usr/lib/xorg/modules/input/elographics_drv.so";
const char *const ScreenModule = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

[[noreturn]] void Fail(const std::string &what) {
    std::fprintf(stderr, "cannot set up Xorg: %s\n", what.c_str());
    std::abort();
}

// Appends both ends of one pseudo-terminal, so that panels[i] and lines[i] stay a pair. The slave
// side is kept open here too: the raw mode set on it lasts, and the master sees no hang-up before
// the driver opens the line by name.
void OpenPanel(RealXServer &server) {
    // O_NOCTTY keeps the terminal from becoming the test's controlling one; O_CLOEXEC keeps the
    // descriptor out of the programs it runs.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        Fail("no pseudo-terminal");
    const char *name = ptsname(master);
    int line = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (line < 0)
        Fail("cannot open the pseudo-terminal's line");
    // Bytes as they are, no echo, until the driver sets the line up itself.
    termios raw;
    tcgetattr(line, &raw);
    cfmakeraw(&raw);
    tcsetattr(line, TCSANOW, &raw);
    server.panels.push_back(master);
    server.lines.push_back(line);
}

std::string LineName(int line) {
    char name[64];
    if (ttyname_r(line, name, sizeof name) != 0)
        Fail("no name for the pseudo-terminal");
    return name;
}

// Sync start after the visible width, or the dummy driver rejects the mode.
std::string Timings(int width, int height) {
    // A fixed 60 MHz pixel clock, then four horizontal and four vertical values. 1024 by 768 gives
    // 60.0 1024 1048 1184 1344 768 771 777 806, about 55 Hz; larger sizes refresh more slowly,
    // which the Monitor section's wide ranges leave room for.
    return "60.0 " + std::to_string(width) + " " + std::to_string(width + 24) + " " +
           std::to_string(width + 160) + " " + std::to_string(width + 320) + " " +
           std::to_string(height) + " " + std::to_string(height + 3) + " " +
           std::to_string(height + 9) + " " + std::to_string(height + 38);
}

std::string Modeline(int width, int height) {
    return "  Modeline \"zelcal\" " + Timings(width, height) + "\n";
}

} // namespace

// Virtual is at least the size of the first mode: for 1024 by 768, a virtualSize of 0 gives 1024
// by 768 and one of 4096 gives 4096 by 4096.
std::string DummyScreenSections(int width, int height, int virtualSize) {
    return "Section \"Device\"\n"
           "  Identifier \"dummy\"\n"
           "  Driver \"dummy\"\n"
           "  VideoRam 256000\n"
           "EndSection\n"
           "Section \"Monitor\"\n"
           "  Identifier \"monitor\"\n"
           "  HorizSync 1.0 - 2000.0\n"
           "  VertRefresh 1.0 - 500.0\n" +
           Modeline(width, height) +
           "EndSection\n"
           "Section \"Screen\"\n"
           "  Identifier \"screen\"\n"
           "  Device \"dummy\"\n"
           "  Monitor \"monitor\"\n"
           "  DefaultDepth 24\n"
           "  SubSection \"Display\"\n"
           "    Depth 24\n"
           "    Modes \"zelcal\"\n"
           "    Virtual " +
           std::to_string(std::max(width, virtualSize)) + " " +
           std::to_string(std::max(height, virtualSize)) +
           "\n"
           "  EndSubSection\n"
           "EndSection\n";
}

namespace {

// Needs server.lines filled already, one entry for each of `panels` in the same order. A panel's
// extraOptions must end in a newline unless empty, because EndSection follows it directly.
std::string Config(int width, int height, int virtualSize, const std::vector<PanelModel> &panels,
                   const RealXServer &server) {
    std::string text = "Section \"ServerFlags\"\n"
                       "  Option \"AutoAddDevices\" \"false\"\n"
                       "  Option \"AutoEnableDevices\" \"false\"\n"
                       "  Option \"DontVTSwitch\" \"true\"\n"
                       "EndSection\n" +
                       DummyScreenSections(width, height, virtualSize);
    std::string layout = "Section \"ServerLayout\"\n  Identifier \"layout\"\n  Screen \"screen\"\n";
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const PanelModel &panel = panels[i];
        text += "Section \"InputDevice\"\n"
                "  Identifier \"" +
                panel.name +
                "\"\n"
                "  Driver \"elographics\"\n"
                "  Option \"Device\" \"" +
                LineName(server.lines[i]) +
                "\"\n"
                "  Option \"MinX\" \"0\"\n"
                "  Option \"MaxX\" \"" +
                std::to_string(panel.maxX) +
                "\"\n"
                "  Option \"MinY\" \"0\"\n"
                "  Option \"MaxY\" \"" +
                std::to_string(panel.maxY) +
                "\"\n"
                "  Option \"UntouchDelay\" \"1\"\n" +
                panel.extraOptions + "EndSection\n";
        // The layout refers to each panel by the Identifier written above, so the two must match;
        // the first panel becomes the core pointer.
        layout +=
            "  InputDevice \"" + panel.name + "\"" + (i == 0 ? " \"CorePointer\"" : "") + "\n";
    }
    return text + layout + "EndSection\n";
}

} // namespace

// The arguments reach the shell unquoted, so they may hold several words and even redirections, as
// AddMode's `2>/dev/null` does.
bool Xrandr(const RealXServer &server, const std::string &arguments) {
    std::string command = "DISPLAY=" + server.display + " xrandr " + arguments + " >/dev/null";
    return std::system(command.c_str()) == 0;
}

bool RealXServerAvailable(std::string &why) {
    if (geteuid() != 0)
        why = "Xorg with a dummy screen needs root";
    else if (access(DriverModule, R_OK) != 0 || access(ScreenModule, R_OK) != 0)
        why = "needs xserver-xorg-core, xserver-xorg-video-dummy, xserver-xorg-input-elographics";
    else
        return true;
    return false;
}

RealXServer StartRealXServer(int width, int height, const std::vector<PanelModel> &panels,
                             int virtualSize) {
    RealXServer server;
    server.dir = MakeServerFolder("xorg");
    for (std::size_t i = 0; i < panels.size(); ++i)
        OpenPanel(server);
    const std::string config = server.dir + "/xorg.conf";
    const std::string configDir = server.dir + "/xorg.conf.d";
    // The temporary stream closes at the end of this statement, so the file is written out before
    // Xorg reads it.
    std::ofstream(config) << Config(width, height, virtualSize, panels, server);
    mkdir(configDir.c_str(), 0755);

    std::string log = server.dir + "/xorg.log";
    // Each xrandr call is a client that comes and goes; -noreset keeps the server from resetting
    // when the last one leaves, which could undo the modes added.
    StartedServer started =
        StartXServer({"Xorg", "-config", config, "-configdir", configDir, "-noreset", "-nolisten",
                      "tcp", "-novtswitch", "-sharevts", "-logfile", log},
                     "see " + log);
    server.pid = started.pid;
    server.display = started.display;
    return server;
}

void StopRealXServer(RealXServer &server) {
    EndTestServer(server.pid);
    for (int fd : server.panels)
        close(fd);
    for (int fd : server.lines)
        close(fd);
    // Emptied so that a second stop does not close descriptor numbers that may by then belong to
    // something else.
    server.panels.clear();
    server.lines.clear();
    RemoveServerFolder(server.dir);
}

std::string AddMode(const RealXServer &server, const std::string &output, int width, int height) {
    const std::string mode = "zelcal" + std::to_string(width) + "x" + std::to_string(height);
    // The mode may be there already from an earlier monitor of that size.
    Xrandr(server, "--newmode " + mode + " " + Timings(width, height) + " 2>/dev/null");
    // Only this result counts: for 800 by 600 the caller gets zelcal800x600 if the output took the
    // mode, whether or not --newmode had just created it.
    return Xrandr(server, "--addmode " + output + " " + mode) ? mode : "";
}

bool AddMonitor(const RealXServer &server, const std::string &output, int width, int height,
                const std::string &placement) {
    const std::string mode = AddMode(server, output, width, height);
    return !mode.empty() &&
           Xrandr(server, "--output " + output + " --mode " + mode + " " + placement);
}

bool MakePrimary(const RealXServer &server, const std::string &output) {
    return Xrandr(server, "--output " + output + " --primary");
}

// Coordinates travel as 16 bits, low byte first: 300 goes out as 0x2c 0x01.
void SendPanelPacket(int panel, int status, int x, int y) {
    unsigned char packet[10] = {'U',
                                'T',
                                static_cast<unsigned char>(status),
                                static_cast<unsigned char>(x & 0xff),
                                static_cast<unsigned char>(x >> 8),
                                static_cast<unsigned char>(y & 0xff),
                                static_cast<unsigned char>(y >> 8),
                                0,
                                0,
                                0};
    // The checksum is 0xaa plus the first nine bytes, cut to eight bits. A touch (status 1) at x
    // 300, y 5 sums to 170 + 85 + 84 + 1 + 44 + 1 + 5 = 390, sent as 134.
    unsigned sum = 0xaa;
    for (int i = 0; i < 9; ++i)
        sum += packet[i];
    packet[9] = static_cast<unsigned char>(sum);
    if (write(panel, packet, sizeof packet) != static_cast<ssize_t>(sizeof packet))
        std::abort();
}
