/*
 * Finds the monitor that shows an area over RandR, and passes its size on for the choice of a text
 * size. Until a monitor matches, the answer is the area's own pixels with no millimetres.
 */
#include "MonitorSize.h"

#include "TextSize.h"
#include "layout/RandRRequests.h"
#include "xwire/RequestBatch.h"

namespace {

// The right and bottom edges are outside, so a point where two monitors meet is in one: from 0, a
// width of 1920 holds 1919 but not 1920.
bool Holds(const ScreenArea &area, int x, int y) {
    return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}

bool Same(const ScreenArea &a, const ScreenArea &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

MonitorSize MonitorShowing(Display *d, const ScreenArea &area) {
    MonitorSize size{area.width, area.height, 0, 0};
    int opcode, event, error;
    if (!XQueryExtension(d, "RANDR", &opcode, &event, &error))
        return size;
    StartBatch(d);
    const int version = AskRandRVersion(d, opcode);
    const int asked = AskMonitors(d, opcode);
    FinishBatch(d);
    if (!ReadKnowsMonitors(version))
        return size;
    ScreenLayout layout{};
    ReadMonitors(asked, layout);
    const Monitor *shows = nullptr;
    for (int i = 0; i < layout.monitorCount && !shows; ++i)
        if (Same(layout.monitors[i].area, area))
            shows = &layout.monitors[i];
    // Tried only where no monitor has the very same area.
    for (int i = 0; i < layout.monitorCount && !shows; ++i)
        if (Holds(layout.monitors[i].area, area.x + area.width / 2, area.y + area.height / 2))
            shows = &layout.monitors[i];
    // Copied before the layout is freed, as `shows` points into it.
    if (shows)
        size = {shows->area.width, shows->area.height, shows->millimetresWide,
                shows->millimetresHigh};
    FreeScreenLayout(layout);
    return size;
}

int ReadableTextPixelsOn(Display *d, const ScreenArea &area) {
    return ReadableTextPixels(area, MonitorShowing(d, area));
}
