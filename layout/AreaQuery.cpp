/*
 * Settles which rectangle of the screen is the calibration area, from a layout already read. A
 * name asked for goes to TakeWanted and is either taken or refused; otherwise the monitors, the
 * record and the primary output are weighed and handed to ChooseCalibrationArea. The resulting
 * CalibrationPlace carries the area, its output, its name and the reason. AreaRotation,
 * DescribeArea and RefusalText work from that place afterwards.
 */
#include "AreaQuery.h"

#include "profile/PanelProfile.h"
#include "text/ItemList.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <X11/extensions/randr.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The index of the first monitor with exactly this name, or -1.
int Named(const ScreenLayout &layout, const char *name) {
    for (int i = 0; i < layout.monitorCount; ++i)
        if (std::strcmp(layout.monitors[i].name, name) == 0)
            return i;
    return -1;
}

// The output of that name among the screen's, and where its CRTC shows it.
struct NamedOutput {
    // An id of 0 means that no output has the name. An id with `on` false is an output that exists
    // but that no CRTC shows, and its area stays empty.
    unsigned long id = 0;
    bool on = false;
    ScreenArea area{};
};
NamedOutput FindOutput(const ScreenLayout &layout, const char *name) {
    NamedOutput found;
    const Output *output = OutputNamed(layout, name);
    if (!output)
        return found;
    found.id = output->id;
    const Crtc *crtc = CrtcOf(layout, output->crtc);
    found.on = crtc != nullptr;
    if (crtc)
        found.area = crtc->area;
    return found;
}

// The names of the outputs that are on.
void ListActiveOutputs(const ScreenLayout &layout, CalibrationPlace &place) {
    ItemList active = StartItemList(place.outputs, sizeof place.outputs);
    for (int i = 0; i < layout.outputCount; ++i)
        if (layout.outputs[i].crtc)
            AddItem(active, "%s", PrintableText(layout.outputs[i].name).text);
}

// Whether monitor `i` shows the same rectangle as a candidate before it.
bool MirrorsAnEarlierCandidate(const ScreenLayout &layout, int i) {
    // Two monitors both at 1920x1080+0+0 thus count once: the first finds nothing before it, the
    // second finds the first.
    for (int j = 0; j < i; ++j)
        if (SameArea(layout.monitors[j].area, layout.monitors[i].area) &&
            IsCandidate(layout.monitors[j].area, layout.screenWidth, layout.screenHeight))
            return true;
    return false;
}

void ListCandidates(const ScreenLayout &layout, CalibrationPlace &place) {
    ItemList list = StartItemList(place.candidates, sizeof place.candidates);
    for (int i = 0; i < layout.monitorCount; ++i) {
        const Monitor &monitor = layout.monitors[i];
        const ScreenArea &m = monitor.area;
        if (IsCandidate(m, place.screenWidth, place.screenHeight))
            AddItem(list, "%s %dx%d%+d%+d%s", PrintableText(monitor.name).text, m.width, m.height,
                    m.x, m.y, monitor.primary ? _(" (primary)") : "");
    }
}

// 0 stands for no output, which AreaRotation takes as not turned.
unsigned long FirstOutput(const Monitor &monitor) {
    return monitor.outputCount > 0 ? monitor.outputs[0] : 0;
}

// --output: the monitor or output of that name, which must be a candidate.
void TakeWanted(const ScreenLayout &layout, const char *wanted, CalibrationPlace &place) {
    place.reason = AreaReason::Asked;
    // Monitors are searched before outputs, so where both bear the name the monitor wins, with its
    // whole area, which may span several outputs.
    int monitor = Named(layout, wanted);
    NamedOutput output;
    if (monitor >= 0) {
        place.area = layout.monitors[monitor].area;
        place.output = FirstOutput(layout.monitors[monitor]);
    } else {
        output = FindOutput(layout, wanted);
        place.area = output.area;
        place.output = output.id;
    }
    // The order of the tests matters: an output that is missing or off has an empty area, and
    // would otherwise be reported as a poor candidate instead of by its real trouble.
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
    // The lists are filled on failure alone, for the line that tells the user what could have been
    // named.
    ListActiveOutputs(layout, place);
    ListCandidates(layout, place);
}

} // namespace

CalibrationPlace FindCalibrationArea(const ScreenLayout &layout, const AreaRequest &request) {
    CalibrationPlace place{};
    place.found = AreaFound::Chosen;
    place.screenWidth = layout.screenWidth;
    place.screenHeight = layout.screenHeight;
    // The whole screen is the area until something better is found, and it is what stands where
    // the monitors are unknown.
    place.area = {0, 0, layout.screenWidth, layout.screenHeight};
    StartItemList(place.candidates, sizeof place.candidates);
    StartItemList(place.outputs, sizeof place.outputs);

    const int count = layout.monitorCount;
    place.monitors = count;
    // A negative count means that the monitors could not be asked for, unlike 0, which goes on to
    // the rule below. A name cannot be looked up then, so asking for one fails.
    if (count < 0) {
        place.reason = AreaReason::NoMonitors;
        if (request.wanted)
            place.found = AreaFound::NoRandR;
        return place;
    }
    if (request.wanted) {
        TakeWanted(layout, request.wanted, place);
        return place;
    }

    // The record and the primary output can change the choice only among
    // several candidates, mirrored monitors counting once.
    int candidates = 0;
    bool primaryCandidate = false;
    for (int i = 0; i < count; ++i) {
        const Monitor &monitor = layout.monitors[i];
        if (!IsCandidate(monitor.area, place.screenWidth, place.screenHeight))
            continue;
        // Three monitors of which two mirror each other add up to 2 here. A mirror still counts
        // for the primary flag below, so it does not matter which of the pair bears it.
        candidates += !MirrorsAnEarlierCandidate(layout, i);
        primaryCandidate = primaryCandidate || monitor.primary;
    }
    // Room for at least one is asked, since calloc may return null for a size of zero, and that
    // would be taken for a lack of memory.
    auto *places =
        static_cast<MonitorPlace *>(std::calloc(count ? count : 1, sizeof(MonitorPlace)));
    if (!places)
        std::abort();
    // The primary output is consulted only among several candidates of which none is itself marked
    // primary. Otherwise it is 0, which keeps the loop over the outputs below from running.
    const unsigned long primary = candidates >= 2 && !primaryCandidate ? layout.primaryOutput : 0;
    for (int i = 0; i < count; ++i) {
        const Monitor &monitor = layout.monitors[i];
        places[i] = {monitor.area, monitor.primary, false};
        for (int o = 0; primary && o < monitor.outputCount; ++o)
            places[i].holdsPrimaryOutput =
                places[i].holdsPrimaryOutput || monitor.outputs[o] == primary;
    }

    // The record names a monitor, or an output that is part of one of the
    // user's; where it is neither a candidate nor on, the rule falls back.
    int recordedMonitor = -1;
    NamedOutput recordedOutput;
    const char *recorded = request.followRecord ? layout.recorded : "";
    if (recorded[0]) {
        // A monitor is looked for first here too; the outputs are searched only where no monitor
        // has the recorded name.
        recordedMonitor = Named(layout, recorded);
        if (recordedMonitor < 0)
            recordedOutput = FindOutput(layout, recorded);
    }
    // This has to be settled before the record is dropped below: recordAbsent must tell whether
    // the recorded place is there, even where the record has no say in the choice.
    const bool recordPresent =
        (recordedMonitor >= 0 && IsCandidate(layout.monitors[recordedMonitor].area,
                                             place.screenWidth, place.screenHeight)) ||
        (recordedOutput.on &&
         IsCandidate(recordedOutput.area, place.screenWidth, place.screenHeight));
    place.recordAbsent = recorded[0] && !recordPresent;
    // With fewer than two candidates the choice is made as if nothing were recorded.
    if (candidates < 2) {
        recordedMonitor = -1;
        recordedOutput = NamedOutput{};
    }
    AreaChoice choice =
        ChooseCalibrationArea(places, count, place.screenWidth, place.screenHeight, recordedMonitor,
                              recordedOutput.on ? &recordedOutput.area : nullptr);
    std::free(places);
    place.reason = choice.reason;
    place.area = choice.area;
    // A refused choice gets the candidates listed but no name or output, as RefusalText needs only
    // the list.
    if (choice.reason == AreaReason::Refused) {
        place.found = AreaFound::Refused;
        ListCandidates(layout, place);
    } else if (choice.monitor >= 0) {
        // A lone monitor gets its name only where the request wants names; without it DescribeArea
        // speaks of the whole screen, if the monitor fills it.
        const Monitor &m = layout.monitors[choice.monitor];
        if (request.names || count > 1)
            std::snprintf(place.name, sizeof place.name, "%s", m.name);
        place.output = FirstOutput(m);
    } else if (choice.reason == AreaReason::Recorded) {
        std::snprintf(place.name, sizeof place.name, "%s", recorded);
        place.output = recordedOutput.id;
    }
    return place;
}

unsigned AreaRotation(const ScreenLayout &layout, const CalibrationPlace &place) {
    // A monitor is turned as the CRTC of its first output is; one made of no
    // output at all (xrandr --setmonitor ... none) is not turned.
    for (int i = 0; place.output && i < layout.outputCount; ++i)
        if (layout.outputs[i].id == place.output)
            if (const Crtc *crtc = CrtcOf(layout, layout.outputs[i].crtc))
                return crtc->rotation;
    // Also the answer for an output that no CRTC shows.
    return RR_Rotate_0;
}

void DescribeArea(const CalibrationPlace &place, char *text, unsigned size) {
    const ScreenArea &a = place.area;
    // The words "the whole" are kept for a place without a name that covers the screen exactly.
    // With a name the offset is always given, as in "DP-1 1920x1080+1280+0".
    if (!place.name[0] && SameArea(a, ScreenArea{0, 0, place.screenWidth, place.screenHeight}))
        std::snprintf(text, size, "the whole %dx%d screen", a.width, a.height);
    else if (!place.name[0])
        std::snprintf(text, size, "%dx%d%+d%+d", a.width, a.height, a.x, a.y);
    else
        std::snprintf(text, size, "%.200s %dx%d%+d%+d", PrintableText(place.name).text, a.width,
                      a.height, a.x, a.y);
}

void RefusalText(const CalibrationPlace &place, const char *program, bool wayland, char *text,
                 unsigned size) {
    // Both forms name the command that settles the choice, but only the second offers xrandr's
    // primary output as another way. Without a program the first lists the programs' names, while
    // the second puts --reset in their place.
    if (wayland) {
        std::snprintf(text, size,
                      _("several monitors could be the calibration area, and none is chosen: %s; "
                        "choose one with zelcal-apply --udev --output NAME %s (which also maps the "
                        "panel there)"),
                      place.candidates, program ? program : ProgramNames());
        return;
    }
    std::snprintf(text, size,
                  _("several monitors could be the calibration area, and none is chosen: %s; "
                    "choose one with zelcal-apply --output NAME %s (which also maps the panel "
                    "there), or with xrandr --output NAME --primary"),
                  place.candidates, program ? program : "--reset");
}
