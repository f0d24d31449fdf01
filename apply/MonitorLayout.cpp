#include "MonitorLayout.h"

#include "PrintableText.h"
#include "screen/MonitorQuery.h"

#include <X11/extensions/Xrandr.h>
#include <cstdio>
#include <cstring>

namespace {

// Far more monitors than any screen has.
constexpr int MaxMonitors = 64;

void CopyName(char (&into)[256], const char *name) {
    std::snprintf(into, sizeof into, "%s", name ? name : "");
}

void MonitorName(Display *d, const ActiveMonitor &monitor, char (&into)[256]) {
    char *name = XGetAtomName(d, monitor.name);
    CopyName(into, name);
    if (name)
        XFree(name);
}

// The rotation of the CRTC that drives `output`; 0 where none does.
unsigned CrtcRotation(Display *d, XRRScreenResources *resources, RROutput output,
                      ScreenArea *area) {
    unsigned rotation = 0;
    XRROutputInfo *info = XRRGetOutputInfo(d, resources, output);
    if (info && info->crtc != None) {
        XRRCrtcInfo *crtc = XRRGetCrtcInfo(d, resources, info->crtc);
        if (crtc) {
            rotation = crtc->rotation;
            if (area)
                *area = {crtc->x, crtc->y, static_cast<int>(crtc->width),
                         static_cast<int>(crtc->height)};
            XRRFreeCrtcInfo(crtc);
        }
    }
    if (info)
        XRRFreeOutputInfo(info);
    return rotation;
}

// A monitor is turned as the CRTC of its first output is; one made of no
// output at all (xrandr --setmonitor ... none) is not turned.
unsigned MonitorRotation(Display *d, XRRScreenResources *resources, const ActiveMonitor &monitor) {
    if (!monitor.firstOutput)
        return RR_Rotate_0;
    unsigned rotation = CrtcRotation(d, resources, monitor.firstOutput, nullptr);
    return rotation ? rotation : RR_Rotate_0;
}

void ListMonitors(Display *d, const ActiveMonitor *monitors, int count, char *text,
                  std::size_t size) {
    std::size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < count && used < size; ++i) {
        const ScreenArea &m = monitors[i].geometry.area;
        char name[256];
        MonitorName(d, monitors[i], name);
        int wrote = std::snprintf(text + used, size - used, "%s%s %dx%d%+d%+d%s", used ? ", " : "",
                                  PrintableText(name).text, m.width, m.height, m.x, m.y,
                                  monitors[i].geometry.primary ? " (primary)" : "");
        if (wrote < 0)
            break;
        used += static_cast<std::size_t>(wrote);
    }
    if (used == 0)
        std::snprintf(text, size, "none");
}

// The output of that name, whatever monitor it is part of.
MonitorFound FindOutput(Display *d, XRRScreenResources *resources, const char *wanted,
                        MappedMonitor &found) {
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo *info = XRRGetOutputInfo(d, resources, resources->outputs[i]);
        if (!info)
            continue;
        bool named = std::strcmp(info->name, wanted) == 0;
        bool active = info->crtc != None;
        XRRFreeOutputInfo(info);
        if (!named)
            continue;
        if (!active)
            return MonitorFound::Inactive;
        found.rotation = CrtcRotation(d, resources, resources->outputs[i], &found.area);
        CopyName(found.name, wanted);
        return MonitorFound::Found;
    }
    return MonitorFound::NoSuchName;
}

} // namespace

MonitorFound FindMonitor(Display *d, const char *wanted, MappedMonitor &found, char *monitors,
                         std::size_t size) {
    Screen *screen = ScreenOfDisplay(d, 0);
    found = {};
    found.area = {0, 0, screen->width, screen->height};
    found.rotation = RR_Rotate_0;
    found.screenWidth = screen->width;
    found.screenHeight = screen->height;
    std::snprintf(monitors, size, "none");

    ActiveMonitor info[MaxMonitors];
    int count = QueryActiveMonitors(d, info, MaxMonitors);
    if (count < 0)
        return wanted ? MonitorFound::NoRandR : MonitorFound::Found;
    found.monitors = count;
    ListMonitors(d, info, count, monitors, size);
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(d, RootWindow(d, 0));

    MonitorFound result = MonitorFound::Found;
    int chosen = -1;
    if (wanted) {
        for (int i = 0; i < count && chosen < 0; ++i) {
            char name[256];
            MonitorName(d, info[i], name);
            if (std::strcmp(name, wanted) == 0)
                chosen = i;
        }
        if (chosen < 0)
            result = FindOutput(d, resources, wanted, found);
    } else {
        MonitorGeometry geometries[MaxMonitors];
        for (int i = 0; i < count; ++i)
            geometries[i] = info[i].geometry;
        chosen =
            ChooseCalibrationArea(geometries, count, screen->width, screen->height, found.area);
        // The whole screen of one monitor: a portrait kiosk is turned so.
        if (chosen < 0 && count == 1) {
            MonitorName(d, info[0], found.name);
            found.rotation = MonitorRotation(d, resources, info[0]);
        }
    }
    if (chosen >= 0) {
        found.area = info[chosen].geometry.area;
        MonitorName(d, info[chosen], found.name);
        found.rotation = MonitorRotation(d, resources, info[chosen]);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    return result;
}
