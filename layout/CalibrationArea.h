#pragma once

#include "ScreenArea.h"

// A monitor can be the calibration area only where it can show the crosses
// and take the touches: lying wholly inside the screen, and at least this
// many pixels wide and high.
constexpr int SmallestArea = 64;
bool IsCandidate(const ScreenArea &area, int screenWidth, int screenHeight);

// A monitor of screen 0 as the rule sees it.
struct MonitorPlace {
    ScreenArea area;
    bool primary;            // RandR flags it primary
    bool holdsPrimaryOutput; // it is made of the primary output, among others
};

// Why the area is what it is. The text of each (AreaReasonText) ends the
// line a program prints on a screen of several monitors.
enum class AreaReason {
    Asked,         // zelcal-apply --output named it
    Recorded,      // zelcal-apply last mapped the panel onto it
    Primary,       // the primary monitor
    PrimaryOutput, // none is flagged primary, and this one holds the primary output
    OnlyCandidate, // the only monitor that can be
    NoCandidate,   // no monitor can be: the whole screen
    NoMonitors,    // RandR tells of no monitor (none older than 1.5): the whole screen
    Refused,       // several could be and none is chosen: no area at all
};
const char *AreaReasonText(AreaReason reason);

struct AreaChoice {
    AreaReason reason;
    int monitor;     // its index, or -1 for the whole screen or a recorded output
    ScreenArea area; // undefined where refused
};

// Where the calibration happens on screen 0, the first of these that
// applies, among the candidates only:
//  1. the place zelcal-apply last mapped the panel onto, where that is still
//     a candidate: the monitor `recordedMonitor` (an index), or else the
//     output whose CRTC is at `recordedOutput` (nullptr for none);
//  2. the primary monitor; where no candidate is flagged so, the monitor
//     that holds the primary output;
//  3. the only candidate, monitors of the same rectangle (mirrored) being
//     one;
//  4. no candidate at all, or no monitor known (`count` -1 for a server
//     without RandR 1.5): the whole screen;
//  5. otherwise none: several candidates, and nothing to choose between
//     them, where a guess would put the crosses where the user may not be.
AreaChoice ChooseCalibrationArea(const MonitorPlace *monitors, int count, int screenWidth,
                                 int screenHeight, int recordedMonitor,
                                 const ScreenArea *recordedOutput);

// Whether (x, y) lies in the area.
bool InsideArea(const ScreenArea &area, int x, int y);

// Whether two areas are the same rectangle.
bool SameArea(const ScreenArea &a, const ScreenArea &b);
