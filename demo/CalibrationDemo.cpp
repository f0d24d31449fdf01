// Shows both programs at work without a display or a touch panel: each runs
// on a virtual screen, a finger is simulated near each cross, and the data
// file it wrote is printed. The files go to a folder of the build tree,
// never to the system's own.

#include "harness/FakeInput.h"
#include "harness/FileContents.h"
#include "harness/ProgramRun.h"
#include "harness/ScreenImage.h"
#include "harness/VirtualScreen.h"
#include "profile/PanelProfile.h"
#include "screen/CrossGeometry.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The server is started with this size and the crosses are computed from it, so the two have to
// agree for the expected image to match.
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;

// Runs one program through its two touches and prints the file it wrote; false at the first step
// that goes wrong.
bool Demonstrate(const PanelProfile &profile, const VirtualScreen &server, Display *dpy) {
    const std::string name = profile.programName;
    const std::string dataPath = std::string(ZELCAL_DEMO_ETC) + "/" + profile.dataFileName;
    // Removes what an earlier run left, so that the file printed at the end is this run's.
    unlink(dataPath.c_str());

    ProgramOptions options;
    options.display = server.display;
    RunningProgram run = StartProgram(std::string(ZELCAL_DEMO_BIN) + "/" + name, options);

    for (int point = 0; point < 2; ++point) {
        CrossArms arms = CrossArmsFor(profile, ScreenWidth, ScreenHeight, point);
        // Filled by position: the horizontal arm's two x and its y, then the vertical arm's x and
        // its two y.
        ExpectedCross cross{arms.horizontalX1, arms.horizontalX2, arms.horizontalY,
                            arms.verticalX,    arms.verticalY1,   arms.verticalY2};
        ScreenImage expected =
            ExpectedScreen(dpy, "Please touch the cross !", "-*-*-*-R-*-*-14-*", cross);
        std::string shot =
            std::string(ZELCAL_DEMO_DIR) + "/" + name + "-point" + std::to_string(point) + ".png";
        // The touch has to wait for the cross: sent earlier, it could reach the program before it
        // is ready for this point.
        if (!WaitForScreen(dpy, expected, shot)) {
            std::fprintf(stderr, "%s: the cross of point %d did not appear\n", name.c_str(), point);
            // The program is still waiting for a touch that will not come, so it is ended here.
            KillProgram(run);
            return false;
        }
        WritePng(CaptureScreen(dpy), shot);
        std::printf("%s: cross %d at (%d, %d), screenshot %s\n", name.c_str(), point,
                    arms.verticalX, arms.horizontalY, shot.c_str());
        // A finger is never quite on target.
        int x = arms.verticalX + (point == 0 ? 2 : 12);
        // With a cross at (100, 200), the first touch lands at (102, 212); the second, for a cross
        // there, would land at (112, 212).
        int y = arms.horizontalY + 12;
        Touch(dpy, x, y);
        std::printf("%s: touched (%d, %d)\n", name.c_str(), x, y);
    }

    auto end = WaitForEnd(run);
    // Three ways to fail: no end was seen, the program did not exit by itself, or it exited with a
    // status other than 0.
    if (!end || !end->exited || end->status != 0) {
        std::fprintf(stderr, "%s: did not end as expected: %s\n", name.c_str(),
                     StandardError(run).c_str());
        return false;
    }
    std::printf("%s: wrote %s: %s\n\n", name.c_str(), dataPath.c_str(),
                ReadWholeFile(dataPath).c_str());
    return true;
}

} // namespace

int main() {
    VirtualScreen server = StartVirtualScreen(ScreenWidth, ScreenHeight);
    Display *dpy = XOpenDisplay(server.display.c_str());
    if (!dpy) {
        std::fprintf(stderr, "cannot connect to the virtual screen %s\n", server.display.c_str());
        StopVirtualScreen(server);
        return 1;
    }
    std::printf("virtual screen %s, %dx%d\n\n", server.display.c_str(), ScreenWidth, ScreenHeight);
    bool ok = true;
    // Once one program fails, && skips the remaining ones; the display and the server are still
    // closed below.
    for (const PanelProfile *profile : PanelProfiles)
        ok = ok && Demonstrate(*profile, server, dpy);
    XCloseDisplay(dpy);
    StopVirtualScreen(server);
    return ok ? 0 : 1;
}
