#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A touch panel on a serial line, as the X.Org elographics driver reads it.
struct PanelSpec {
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

// Whether this machine can run one: root, Xorg and the elographics driver.
// Says why not in `why`.
bool RealXServerAvailable(std::string &why);

// Starts Xorg with a screen of width by height pixels and the panels, and
// waits until it accepts connections. Aborts the test program if it cannot.
RealXServer StartRealXServer(int width, int height, const std::vector<PanelSpec> &panels);

// Stops the server first, then closes the panels: a server whose panel has
// hung up no longer answers SIGTERM.
void StopRealXServer(RealXServer &server);

// One packet of the panel's protocol: status 1 touch, 2 stream, 4 release.
void SendPanelPacket(int panel, int status, int x, int y);
