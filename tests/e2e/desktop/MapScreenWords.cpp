#include "MapScreenWords.h"

#include "drawing/CentredText.h"
#include "drawing/MonitorSize.h"
#include "fit/MapTargets.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr MapAsk Asks[] = {MapAsk::Next, MapAsk::Again, MapAsk::All};

// The wholly black pixels of a picture, by their index.
std::vector<std::size_t> Black(const ScreenImage &image) {
    std::vector<std::size_t> black;
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        if (image.pixels[i] == 0x000000)
            black.push_back(i);
    return black;
}

// The words of `ask` at `target` as the screen lays them out: in the
// area's middle band, two thirds of its width, from a quarter of its
// height down, then which cross of how many; drawn by the server of `dpy`
// off screen, and their wholly black pixels taken.
std::vector<std::size_t> ExpectedBlack(Display *dpy, const ScreenArea &a, MapAsk ask, int target) {
    return Black(DrawnOffScreen(dpy, [&](Pixmap canvas, GC) {
        XftFont *font = OpenScreenFont(dpy, ReadableTextPixelsOn(dpy, a));
        TextCanvas text = OpenTextCanvas(dpy, canvas);
        const int middle = a.x + a.width / 2, width = a.width * 2 / 3;
        char which[64];
        std::snprintf(which, sizeof which, "Cross %d of %d", target + 1, MapTargetCount);
        const int top = DrawCentredText(dpy, &text, &text.ink, font, middle, width,
                                        a.y + a.height / 4, MapAskWords(ask));
        DrawCentredText(dpy, &text, &text.ink, font, middle, width, top, which);
        CloseTextCanvas(text);
        CloseScreenFont(dpy, font);
    }));
}

} // namespace

const char *MapAskWords(MapAsk ask) {
    switch (ask) {
    case MapAsk::Again:
        return "That touch was off its cross. Touch the cross again, at its centre.";
    case MapAsk::All:
        return "The touches did not agree with one another. Touch each cross again, at its "
               "centre.";
    case MapAsk::Next:
        break;
    }
    return "Touch the cross, at its centre.";
}

const char *MapAskName(MapAsk ask) {
    switch (ask) {
    case MapAsk::Again:
        return "again";
    case MapAsk::All:
        return "all again";
    case MapAsk::Next:
        break;
    }
    return "next";
}

int MapTargetAt(const ScreenArea &area, double x, double y) {
    int nearest = 0;
    double least = 1e300;
    for (int i = 0; i < MapTargetCount; ++i) {
        const PlanePoint at = MapTarget(i);
        const double d =
            std::hypot(area.x + at.x * area.width - x, area.y + at.y * area.height - y);
        if (d < least) {
            least = d;
            nearest = i;
        }
    }
    return nearest;
}

std::optional<MapAsk> MapAskShown(Display *dpy, Window screen, const ScreenArea &area, int target,
                                  const std::string &name) {
    std::vector<std::size_t> expected[3];
    for (int i = 0; i < 3; ++i)
        expected[i] = ExpectedBlack(dpy, area, Asks[i], target);
    std::optional<MapAsk> shown;
    ScreenImage last;
    // The screen is drawn anew as the seconds go: a picture read while it
    // is drawn shows part of the words.
    WaitFor(
        [&] {
            last = CaptureWindow(dpy, screen);
            const std::vector<std::size_t> black = Black(last);
            for (int i = 0; i < 3 && !shown; ++i)
                if (black == expected[i])
                    shown = Asks[i];
            return shown.has_value() || last.pixels.empty();
        },
        std::chrono::seconds(10));
    if (!shown && !last.pixels.empty())
        WritePng(last, name + "-shown.png");
    return shown;
}
