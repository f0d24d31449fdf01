#include "CheckCrosses.h"

#include "ScreenImage.h"
#include "WaitFor.h"
#include "check/CheckVerdict.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int Crosses = CheckTargetCount;

bool WindowThere(Display *dpy, Window w) {
    XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XWindowAttributes attributes;
    const bool there =
        XGetWindowAttributes(dpy, w, &attributes) != 0 && attributes.map_state == IsViewable;
    XSync(dpy, False);
    XSetErrorHandler(before);
    return there;
}

} // namespace

int TouchCheckCrosses(Display *dpy, Window check,
                      const std::function<void(int cross, double x, double y)> &finger) {
    // Where the last cross was; none yet.
    double lastX = -1000, lastY = -1000;
    for (int cross = 0; cross < Crosses; ++cross) {
        bool found = false;
        double x = 0, y = 0;
        // The next cross is one elsewhere: the last one may still show for
        // a moment after its touch.
        WaitFor([&] {
            if (!WindowThere(dpy, check))
                return true;
            if (const auto shown = WaitForRedCross(dpy, check, std::chrono::milliseconds(0))) {
                x = shown->first;
                y = shown->second;
                found = std::hypot(x - lastX, y - lastY) > 50;
            }
            return found;
        });
        if (!found || !WindowThere(dpy, check))
            return cross;
        finger(cross, x, y);
        lastX = x;
        lastY = y;
    }
    return Crosses;
}

namespace {

// What the screen says, apart from its countdown: the pixels wholly black
// (the words) and wholly red (the cross). The countdown is drawn in grey,
// and changes the screen by itself every second.
std::vector<std::size_t> Said(const ScreenImage &image) {
    std::vector<std::size_t> said;
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        if (image.pixels[i] == 0x000000 || image.pixels[i] == 0xff0000)
            said.push_back(i * 2 + (image.pixels[i] != 0));
    return said;
}

} // namespace

int TouchMapCrosses(Display *dpy, Window screen,
                    const std::function<void(int touch, double x, double y)> &finger, int most) {
    for (int touch = 0; touch < most; ++touch) {
        const auto shown = WaitForRedCross(dpy, screen);
        if (!shown || !WindowThere(dpy, screen))
            return touch;
        const std::vector<std::size_t> before = Said(CaptureWindow(dpy, screen));
        finger(touch, shown->first, shown->second);
        WaitFor([&] {
            return !WindowThere(dpy, screen) || Said(CaptureWindow(dpy, screen)) != before;
        });
        if (!WindowThere(dpy, screen))
            return touch + 1;
    }
    return most;
}
