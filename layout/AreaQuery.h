#pragma once

#include "CalibrationArea.h"
#include "ScreenLayout.h"

// What the area is asked for.
struct AreaRequest {
    const char *wanted = nullptr; // a monitor or output named with zelcal-apply --output
    bool followRecord = false;    // follow the monitor zelcal-apply recorded (layout.recorded)
    bool names = false;           // the monitor's name even on a screen of one monitor
};

enum class AreaFound {
    Chosen,       // `area` is where the calibration happens
    Refused,      // several candidates and none chosen
    NoSuchName,   // `wanted` names no monitor or output
    Inactive,     // `wanted` names an output that shows nothing now
    NotCandidate, // `wanted` names one outside the screen or smaller than the smallest area
    NoRandR,      // `wanted` was given, but the server has no RandR 1.5
};

// The calibration area of screen 0 as the server's monitors stand now.
struct CalibrationPlace {
    AreaFound found;
    AreaReason reason;
    ScreenArea area;      // where Chosen; the named one's place where NotCandidate
    char name[256];       // the monitor's or output's name; empty for the whole screen
    unsigned long output; // the output whose CRTC turns the area; 0 for none
    int monitors;         // how many are active; -1 without RandR 1.5
    int screenWidth, screenHeight;
    // The recorded monitor is there no more (or is no candidate), and the
    // rule fell back on another: a choice not to be recorded over the
    // user's.
    bool recordAbsent;
    // Where it is not Chosen: the candidates ("DUMMY0 1024x768+0+0 (primary),
    // ..."), and, where `wanted` was not found, the outputs that are on.
    char candidates[2048];
    char outputs[1024];
};

// Applies the rule of ChooseCalibrationArea to the monitors of `layout`, or
// takes the one asked for, which must be a candidate. Monitors of the same
// rectangle (mirrored) are one candidate.
CalibrationPlace FindCalibrationArea(const ScreenLayout &layout, const AreaRequest &request);

// The rotation and reflection bits of the CRTC that shows the area, RandR's
// RR_Rotate_0 where there is none.
unsigned AreaRotation(const ScreenLayout &layout, const CalibrationPlace &place);

// "DUMMY1 800x600+1024+0", or "the whole 1824x768 screen"; printable.
void DescribeArea(const CalibrationPlace &place, char *text, unsigned size);

// The one line that says no area could be chosen and how to choose one,
// for the program `program` ("zelcalpu"; nullptr for zelcal-apply --reset):
// on X with zelcal-apply --output or xrandr; under a Wayland compositor
// (`wayland`), whose outputs xrandr cannot change, with zelcal-apply --udev
// --output.
void RefusalText(const CalibrationPlace &place, const char *program, bool wayland, char *text,
                 unsigned size);
