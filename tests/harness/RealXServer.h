#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A touch panel on a serial line, as the X.Org elographics driver reads it.
struct PanelModel {
    std::string name; // the input device's name
    int maxX;         // raw range 0 to maxX, 0 to maxY
    int maxY;
    std::string extraOptions; // more lines for its InputDevice section
};

// A real X.Org server on a dummy screen, its pointer a real touch-panel
// driver reading pseudo-terminals the test holds.
struct RealXServer {
    pid_t pid = -1;
    std::string display;     // e.g. ":3"
    std::string dir;         // its configuration and log
    std::vector<int> panels; // the panels' master sides, in the order given
    std::vector<int> lines;  // their slave sides, held open for the driver
};

// The dummy video driver's sections of xorg.conf: a screen of width by
// height pixels on one monitor (DUMMY0), which may grow to `virtualSize`
// pixels square as monitors are added.
std::string DummyScreenSections(int width, int height, int virtualSize);

// Whether this machine can run one: root, Xorg and the elographics driver.
// Says why not in `why`.
bool RealXServerAvailable(std::string &why);

// Starts Xorg with a screen of width by height pixels, on one monitor
// (DUMMY0), and the panels, and waits until it accepts connections. The
// screen may grow to `virtualSize` pixels square as monitors are added.
// Aborts the test program if it cannot.
RealXServer StartRealXServer(int width, int height, const std::vector<PanelModel> &panels,
                             int virtualSize = 0);

// Gives `output` a mode of width by height pixels, without turning it on;
// returns the mode's name, empty if xrandr failed.
std::string AddMode(const RealXServer &server, const std::string &output, int width, int height);

// Turns on one more monitor, `output` (DUMMY1 to DUMMY15), of width by height
// pixels, placed as xrandr places it (e.g. "--right-of DUMMY0"), as a user
// would with xrandr. False if xrandr failed.
bool AddMonitor(const RealXServer &server, const std::string &output, int width, int height,
                const std::string &placement);

// Runs xrandr with these arguments on the server, as a user would; false if
// it failed.
bool Xrandr(const RealXServer &server, const std::string &arguments);

// Makes `output` the primary monitor, as `xrandr --output NAME --primary`.
bool MakePrimary(const RealXServer &server, const std::string &output);

// Stops the server first, then closes the panels: a server whose panel has
// hung up no longer answers SIGTERM.
void StopRealXServer(RealXServer &server);

// One packet of the panel's protocol: status 1 touch, 2 stream, 4 release.
void SendPanelPacket(int panel, int status, int x, int y);
