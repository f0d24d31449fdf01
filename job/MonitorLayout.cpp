/*
 * Finds the monitor a panel is mapped onto and puts it into words. MonitorOfPanel builds a request
 * from the options, has FindCalibrationArea answer it, and lets Found turn a failed answer into a
 * problem line; rotation and description follow only on success. MonitorToRecord then tells from
 * the same place whether its name is worth recording.
 */
#include "MonitorLayout.h"

#include "mapping/CalibrationMatrix.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstring>

namespace {

// True where the place was found; else `problem` says why not.
bool Found(const CalibrationPlace &place, const ApplyOptions &options, ApplyProblem &problem) {
    const Printable wanted = PrintableText(options.output ? options.output : "");
    const ScreenArea &a = place.area;
    switch (place.found) {
    case AreaFound::Chosen:
        break;
    // The text is built apart and handed over as an argument, not as the format, because it lists
    // monitor names, which may hold a percent sign.
    case AreaFound::Refused: {
        char text[sizeof problem.text];
        RefusalText(place, options.profile ? options.profile->programName : nullptr, options.udev,
                    text, sizeof text);
        return Refuse(problem, "%s", text);
    }
    case AreaFound::NoSuchName:
        return Refuse(problem, _("no monitor or output '%s'; candidates: %s; outputs: %s"),
                      wanted.text, place.candidates, place.outputs);
    case AreaFound::Inactive:
        return Refuse(problem, _("output '%s' is not active; candidates: %s; outputs: %s"),
                      wanted.text, place.candidates, place.outputs);
    // Size is judged before position: an area with either side under SmallestArea is called too
    // small even if it also reaches outside the screen.
    case AreaFound::NotCandidate:
        return Refuse(problem, _("'%s' %dx%d%+d%+d %s; candidates: %s; outputs: %s"), wanted.text,
                      a.width, a.height, a.x, a.y,
                      a.width < SmallestArea || a.height < SmallestArea
                          ? _("is too small to calibrate on")
                          : _("does not lie wholly inside the screen"),
                      place.candidates, place.outputs);
    case AreaFound::NoRandR:
        return Refuse(problem, _("--output needs RandR 1.5, which the X server lacks"));
    }
    return true;
}

} // namespace

bool MonitorOfPanel(const ScreenLayout &screen, const ApplyOptions &options, MappedMonitor &monitor,
                    char *layout, std::size_t size, ApplyProblem &problem) {
    AreaRequest request;
    request.wanted = options.output;
    // --reset names no program, and so follows no record.
    request.followRecord = options.profile != nullptr;
    // Has a lone monitor named as well, which FindCalibrationArea otherwise does only among
    // several. Without the name MonitorToRecord would have nothing to record.
    request.names = true;
    monitor.place = FindCalibrationArea(screen, request);
    const CalibrationPlace &place = monitor.place;
    if (!Found(place, options, problem))
        return false;
    // The rotation is looked up by the output in `place`, so the place has to be found first.
    monitor.rotation = AreaRotation(screen, place);
    DescribeMonitor(monitor, options.output != nullptr, layout, size);
    return true;
}

void DescribeMonitor(const MappedMonitor &monitor, bool asked, char *layout, std::size_t size) {
    const CalibrationPlace &place = monitor.place;
    char orientation[64];
    OrientationName(monitor.rotation, orientation, sizeof orientation);
    // Why this one, where there was a choice.
    char why[256] = "";
    // The count is negative without RandR, and then, as with one monitor, no reason is given.
    if (place.monitors > 1)
        std::snprintf(why, sizeof why, ", %s", AreaReasonText(place.reason));
    const ScreenArea &a = place.area;
    // Compares position as well as size: 1920x1080+0+0 is the whole of a 1920x1080 screen, but
    // only a part of a 3840x1080 one.
    const bool whole = SameArea(a, {0, 0, place.screenWidth, place.screenHeight});
    // The order matters: a place without a name can only be called the screen. The short monitor
    // form needs a lone monitor that fills the screen and was not asked for; otherwise the offset,
    // the screen's size and any reason are given, as in "1920x1080+1920+0 of a 3840x1080 screen".
    if (!place.name[0])
        std::snprintf(layout, size, "the whole %dx%d screen, rotation %s%s", a.width, a.height,
                      orientation, why);
    else if (!asked && place.monitors < 2 && whole)
        std::snprintf(layout, size, "monitor %.200s, the whole %dx%d screen, rotation %s",
                      PrintableText(place.name).text, a.width, a.height, orientation);
    else
        std::snprintf(layout, size, "monitor %.200s, %dx%d%+d%+d of a %dx%d screen, rotation %s%s",
                      PrintableText(place.name).text, a.width, a.height, a.x, a.y,
                      place.screenWidth, place.screenHeight, orientation, why);
}

bool MonitorToRecord(const ScreenLayout &screen, const ApplyOptions &options,
                     const CalibrationPlace &place) {
    // With --reset there is no program to record for, and a place without a name cannot be
    // recorded. A name equal to the record is left out, as writing it again would change nothing.
    return options.profile && place.name[0] && (options.output || !screen.recorded[0]) &&
           std::strcmp(screen.recorded, place.name) != 0;
}
