#include "AreaQuery.h"

#include "AreaRecord.h"
#include "RandRRequests.h"
#include "text/ItemList.h"
#include "text/PrintableText.h"

#include <X11/extensions/randr.h>
#include <cstdio>
#include <cstring>

namespace {

// The monitors' names, asked for in one round trip; empty where the server
// had none to give.
struct MonitorNames {
    char *names[MaxMonitors] = {};
    int count = 0;
    void Ask(Display *d, const ActiveMonitor *monitors, int monitorCount) {
        Atom atoms[MaxMonitors];
        for (int i = 0; i < monitorCount; ++i)
            atoms[i] = monitors[i].name;
        if (monitorCount > 0 && XGetAtomNames(d, atoms, monitorCount, names))
            count = monitorCount;
    }
    ~MonitorNames() {
        for (int i = 0; i < count; ++i)
            if (names[i])
                XFree(names[i]);
    }
    const char *operator[](int i) const { return i < count && names[i] ? names[i] : ""; }
};

int Named(const MonitorNames &names, int count, const char *name) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

// The output of that name among the screen's, and where its CRTC shows it;
// the names of the outputs that are on go to `active`, where given.
struct NamedOutput {
    unsigned long id = 0;
    bool on = false;
    ScreenArea area{};
};
NamedOutput FindOutput(Display *d, const char *name, ItemList *active) {
    NamedOutput found;
    ScreenOutputs outputs;
    if (!QueryScreenOutputs(d, outputs))
        return found;
    for (int i = 0; i < outputs.count; ++i) {
        OutputInfo info;
        if (!QueryOutputInfo(d, outputs.ids[i], outputs.config, info))
            continue;
        if (active && info.crtc)
            AddItem(*active, "%s", PrintableText(info.name).text);
        if (found.id || std::strcmp(info.name, name) != 0)
            continue;
        found.id = outputs.ids[i];
        CrtcInfo crtc;
        found.on = info.crtc && QueryCrtcInfo(d, info.crtc, outputs.config, crtc);
        if (found.on)
            found.area = crtc.area;
        if (!active)
            break;
    }
    return found;
}

void ListCandidates(const ActiveMonitor *monitors, const MonitorNames &names, int count,
                    CalibrationPlace &place) {
    ItemList list = StartItemList(place.candidates, sizeof place.candidates);
    for (int i = 0; i < count; ++i) {
        const ScreenArea &m = monitors[i].area;
        if (IsCandidate(m, place.screenWidth, place.screenHeight))
            AddItem(list, "%s %dx%d%+d%+d%s", PrintableText(names[i]).text, m.width, m.height, m.x,
                    m.y, monitors[i].primary ? " (primary)" : "");
    }
}

// --output: the monitor or output of that name, which must be a candidate.
void TakeWanted(Display *d, const ActiveMonitor *monitors, const MonitorNames &names, int count,
                const char *wanted, CalibrationPlace &place) {
    place.reason = AreaReason::Asked;
    int monitor = Named(names, count, wanted);
    ItemList active = StartItemList(place.outputs, sizeof place.outputs);
    NamedOutput output;
    if (monitor >= 0) {
        place.area = monitors[monitor].area;
        place.output = monitors[monitor].outputCount > 0 ? monitors[monitor].outputs[0] : 0;
    } else {
        output = FindOutput(d, wanted, &active);
        place.area = output.area;
        place.output = output.id;
    }
    if (monitor < 0 && !output.id)
        place.found = AreaFound::NoSuchName;
    else if (monitor < 0 && !output.on)
        place.found = AreaFound::Inactive;
    else if (!IsCandidate(place.area, place.screenWidth, place.screenHeight))
        place.found = AreaFound::NotCandidate;
    else
        std::snprintf(place.name, sizeof place.name, "%s", wanted);
    if (place.found == AreaFound::Chosen)
        return;
    // Every output that is on, for the message, even where the name was a
    // monitor's.
    if (monitor >= 0)
        FindOutput(d, "", &active);
    ListCandidates(monitors, names, count, place);
}

} // namespace

CalibrationPlace FindCalibrationArea(Display *d, const AreaRequest &request) {
    Screen *screen = ScreenOfDisplay(d, 0);
    CalibrationPlace place{};
    place.found = AreaFound::Chosen;
    place.screenWidth = screen->width;
    place.screenHeight = screen->height;
    place.area = {0, 0, screen->width, screen->height};
    StartItemList(place.candidates, sizeof place.candidates);
    StartItemList(place.outputs, sizeof place.outputs);

    ActiveMonitor monitors[MaxMonitors];
    int count = QueryActiveMonitors(d, monitors, MaxMonitors);
    place.monitors = count;
    if (count < 0) {
        place.reason = AreaReason::NoMonitors;
        if (request.wanted)
            place.found = AreaFound::NoRandR;
        return place;
    }
    MonitorPlace places[MaxMonitors];
    int candidates = 0;
    bool primaryCandidate = false;
    for (int i = 0; i < count; ++i) {
        places[i] = {monitors[i].area, monitors[i].primary, false};
        bool candidate = IsCandidate(monitors[i].area, place.screenWidth, place.screenHeight);
        candidates += candidate;
        primaryCandidate = primaryCandidate || (candidate && monitors[i].primary);
    }
    MonitorNames names;
    // The names are for the line a program says on a screen of several.
    if (request.wanted || request.names || count >= 2)
        names.Ask(d, monitors, count);
    if (request.wanted) {
        TakeWanted(d, monitors, names, count, request.wanted, place);
        return place;
    }

    // The record and the primary output can change the choice only among
    // several candidates.
    int recordedMonitor = -1;
    NamedOutput recordedOutput;
    char recorded[256] = "";
    if (candidates >= 2 && request.program) {
        ReadAreaRecord(d, request.program, recorded, sizeof recorded);
        recordedMonitor = recorded[0] ? Named(names, count, recorded) : -1;
        if (recorded[0] && recordedMonitor < 0)
            recordedOutput = FindOutput(d, recorded, nullptr);
    }
    if (candidates >= 2 && !primaryCandidate) {
        unsigned long primary = QueryPrimaryOutput(d);
        for (int i = 0; primary && i < count; ++i)
            for (int o = 0; o < monitors[i].outputCount; ++o)
                places[i].holdsPrimaryOutput |= monitors[i].outputs[o] == primary;
    }
    AreaChoice choice =
        ChooseCalibrationArea(places, count, place.screenWidth, place.screenHeight, recordedMonitor,
                              recordedOutput.on ? &recordedOutput.area : nullptr);
    place.reason = choice.reason;
    place.area = choice.area;
    if (choice.reason == AreaReason::Refused) {
        place.found = AreaFound::Refused;
        ListCandidates(monitors, names, count, place);
    } else if (choice.monitor >= 0) {
        const ActiveMonitor &m = monitors[choice.monitor];
        if (request.names || count > 1)
            std::snprintf(place.name, sizeof place.name, "%s", names[choice.monitor]);
        place.output = m.outputCount > 0 ? m.outputs[0] : 0;
    } else if (choice.reason == AreaReason::Recorded) {
        std::snprintf(place.name, sizeof place.name, "%s", recorded);
        place.output = recordedOutput.id;
    }
    return place;
}

unsigned AreaRotation(Display *d, const CalibrationPlace &place) {
    ScreenOutputs outputs;
    OutputInfo output;
    CrtcInfo crtc;
    // A monitor is turned as the CRTC of its first output is; one made of no
    // output at all (xrandr --setmonitor ... none) is not turned.
    if (place.output && QueryScreenOutputs(d, outputs) &&
        QueryOutputInfo(d, place.output, outputs.config, output) &&
        QueryCrtcInfo(d, output.crtc, outputs.config, crtc))
        return crtc.rotation;
    return RR_Rotate_0;
}

void DescribeArea(const CalibrationPlace &place, char *text, unsigned size) {
    const ScreenArea &a = place.area;
    if (!place.name[0] && SameArea(a, ScreenArea{0, 0, place.screenWidth, place.screenHeight}))
        std::snprintf(text, size, "the whole %dx%d screen", a.width, a.height);
    else if (!place.name[0])
        std::snprintf(text, size, "%dx%d%+d%+d", a.width, a.height, a.x, a.y);
    else
        std::snprintf(text, size, "%.200s %dx%d%+d%+d", PrintableText(place.name).text, a.width,
                      a.height, a.x, a.y);
}

void RefusalText(const CalibrationPlace &place, const char *program, char *text, unsigned size) {
    std::snprintf(text, size,
                  "several monitors could be the calibration area, and none is chosen: %s; "
                  "choose one with zelcal-apply --output NAME %s (which also maps the panel "
                  "there), or with xrandr --output NAME --primary",
                  place.candidates, program ? program : "--reset");
}
