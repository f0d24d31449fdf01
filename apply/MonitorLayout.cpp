/*
 * Works out which part of screen 0 a panel maps onto, and how that part is turned, from RandR's
 * monitors, outputs and CRTCs. FindMonitor starts from the whole screen and narrows it: a wanted
 * name is sought among the monitors and then by FindOutput among the outputs, and without one
 * ChooseAmongMonitors decides. MonitorRotation and CrtcRotation supply the orientation.
 * MonitorOfPanel turns the outcome into either a refusal or a line describing the layout.
 */
#include "MonitorLayout.h"

#include "CalibrationMatrix.h"
#include "layout/MonitorQuery.h"
#include "text/ItemList.h"
#include "text/PrintableText.h"

#include <X11/extensions/Xrandr.h>
#include <cstdio>
#include <cstring>

namespace {

// The monitors' names, asked for in one round trip; empty where the server
// had none to give.
struct MonitorNames {
    // The slots start out null, so that the destructor and operator[] can tell a name that was
    // received from one that was not.
    char *names[MaxMonitors] = {};
    int count = 0;
    MonitorNames(Display *d, const ActiveMonitor *monitors, int monitorCount)
        : count(monitorCount) {
        Atom atoms[MaxMonitors];
        for (int i = 0; i < count; ++i)
            atoms[i] = monitors[i].name;
        if (count > 0 && !XGetAtomNames(d, atoms, count, names))
            count = 0;
    }
    ~MonitorNames() {
        for (int i = 0; i < count; ++i)
            if (names[i])
                XFree(names[i]);
    }
    const char *operator[](int i) const { return i < count && names[i] ? names[i] : ""; }
};

// The rotation of a CRTC, RR_Rotate_0 for none; its place on the screen in
// `area`, where asked.
unsigned CrtcRotation(Display *d, XRRScreenResources *resources, RRCrtc crtc, ScreenArea *area) {
    unsigned rotation = RR_Rotate_0;
    // Without a CRTC or its info, the rotation stays RR_Rotate_0 and `area` is left as the caller
    // set it.
    XRRCrtcInfo *info = crtc != None ? XRRGetCrtcInfo(d, resources, crtc) : nullptr;
    if (info) {
        rotation = info->rotation;
        if (area)
            *area = {info->x, info->y, static_cast<int>(info->width),
                     static_cast<int>(info->height)};
        XRRFreeCrtcInfo(info);
    }
    return rotation;
}

// A monitor is turned as the CRTC of its first output is; one made of no
// output at all (xrandr --setmonitor ... none) is not turned.
unsigned MonitorRotation(Display *d, XRRScreenResources *resources, const ActiveMonitor &monitor) {
    if (!monitor.firstOutput || !resources)
        return RR_Rotate_0;
    XRROutputInfo *output = XRRGetOutputInfo(d, resources, monitor.firstOutput);
    if (!output)
        return RR_Rotate_0;
    unsigned rotation = CrtcRotation(d, resources, output->crtc, nullptr);
    XRRFreeOutputInfo(output);
    return rotation;
}

void ListMonitors(const ActiveMonitor *monitors, const MonitorNames &names, int count, char *text,
                  std::size_t size) {
    ItemList list = StartItemList(text, size);
    for (int i = 0; i < count; ++i) {
        const ScreenArea &m = monitors[i].geometry.area;
        AddItem(list, "%s %dx%d%+d%+d%s", PrintableText(names[i]).text, m.width, m.height, m.x, m.y,
                monitors[i].geometry.primary ? " (primary)" : "");
    }
}

// The output of that name, whatever monitor it is part of.
MonitorFound FindOutput(Display *d, XRRScreenResources *resources, const char *wanted,
                        MappedMonitor &found) {
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo *info = XRRGetOutputInfo(d, resources, resources->outputs[i]);
        if (!info)
            continue;
        bool named = std::strcmp(info->name, wanted) == 0;
        // Copied out, like `named`, because the info is freed before either is used.
        RRCrtc crtc = info->crtc;
        XRRFreeOutputInfo(info);
        if (!named)
            continue;
        // An output without a CRTC shows nothing, which is told apart from a name that no output
        // has.
        if (crtc == None)
            return MonitorFound::Inactive;
        found.rotation = CrtcRotation(d, resources, crtc, &found.area);
        std::snprintf(found.name, sizeof found.name, "%s", wanted);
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
    StartItemList(monitors, size);

    ActiveMonitor info[MaxMonitors];
    int count = QueryActiveMonitors(d, info, MaxMonitors);
    // Without monitor information the whole screen, unturned and unnamed, is still an answer, but
    // a name cannot be looked up.
    if (count < 0)
        return wanted ? MonitorFound::NoRandR : MonitorFound::Found;
    found.monitors = count;
    MonitorNames names(d, info, count);
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(d, RootWindow(d, 0));

    MonitorFound result = MonitorFound::Found;
    int chosen = -1;    // the monitor whose place is the area
    int describes = -1; // the monitor whose name and orientation go with the area
    if (wanted) {
        for (int i = 0; i < count && chosen < 0; ++i)
            if (std::strcmp(names[i], wanted) == 0)
                chosen = i;
        // Monitor names win over output names. When FindOutput succeeds it fills `found` itself
        // and `chosen` stays -1, so neither block below overwrites it.
        if (chosen < 0)
            result = FindOutput(d, resources, wanted, found);
        describes = chosen;
    } else {
        chosen = ChooseAmongMonitors(d, info, count, found.area);
        // The whole screen of one monitor: a portrait kiosk is turned so.
        describes = chosen >= 0 ? chosen : count == 1 ? 0 : -1;
    }
    // The two indexes part when no monitor is chosen and just one is active: `chosen` is -1 and
    // `describes` is 0, so the area is not taken from that monitor, yet its name and rotation are.
    // With two active and none chosen, both are -1 and the name stays empty.
    if (chosen >= 0)
        found.area = info[chosen].geometry.area;
    if (describes >= 0) {
        std::snprintf(found.name, sizeof found.name, "%s", names[describes]);
        found.rotation = MonitorRotation(d, resources, info[describes]);
    }
    // Listed here, while `names` and `info` are still at hand; on success the caller gets no list.
    if (result != MonitorFound::Found)
        ListMonitors(info, names, count, monitors, size);
    if (resources)
        XRRFreeScreenResources(resources);
    return result;
}

bool MonitorOfPanel(Display *d, const char *wanted, MappedMonitor &monitor, char *layout,
                    std::size_t size, ApplyProblem &problem) {
    char monitors[4096];
    switch (FindMonitor(d, wanted, monitor, monitors, sizeof monitors)) {
    case MonitorFound::Found:
        break;
    case MonitorFound::NoSuchName:
        return Refuse(problem, "no monitor or output '%s'; monitors: %s",
                      PrintableText(wanted).text, monitors);
    case MonitorFound::Inactive:
        return Refuse(problem, "output '%s' is not active; monitors: %s",
                      PrintableText(wanted).text, monitors);
    case MonitorFound::NoRandR:
        return Refuse(problem, "--output needs RandR 1.5, which the X server lacks");
    }
    char orientation[64];
    OrientationName(monitor.rotation, orientation, sizeof orientation);
    const ScreenArea &a = monitor.area;
    // An empty name means that no monitor describes the area. The middle wording leaves out the
    // offset and is for a sole monitor that was not asked for by name; otherwise the place is
    // spelled out, as in "monitor DUMMY1, 1024x768+1920+0 of a 2944x1080 screen". Names are cut at
    // 200 bytes so that a long one does not crowd out the sizes after it.
    if (!monitor.name[0])
        std::snprintf(layout, size, "the whole %dx%d screen, rotation %s", a.width, a.height,
                      orientation);
    else if (!wanted && monitor.monitors < 2)
        std::snprintf(layout, size, "monitor %.200s, the whole %dx%d screen, rotation %s",
                      PrintableText(monitor.name).text, a.width, a.height, orientation);
    else
        std::snprintf(layout, size, "monitor %.200s, %dx%d%+d%+d of a %dx%d screen, rotation %s",
                      PrintableText(monitor.name).text, a.width, a.height, a.x, a.y,
                      monitor.screenWidth, monitor.screenHeight, orientation);
    return true;
}
