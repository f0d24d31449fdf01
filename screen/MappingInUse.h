#pragma once

#include "calib/DataFileText.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <optional>

// The calibration programs' area: the drawing, the acceptance of touches
// and the conversion to panel units take W and H from it, and positions
// relative to its origin.
extern ScreenArea calibrationArea;

// Whether the panel's mapping in effect is the one the data file assumes:
// the mapping zelcal-apply makes for it, within a pixel. The touches are measured through the
// mapping in effect and composed with the data file as if it were that one.
enum class Mapping {
    Assumed, // it is: a calibration made now holds
    Other,   // it is not: a calibration made now would be wrong
    Unknown, // no telling (no panel to be told, or nothing to be written)
};

// What the touches of a run are measured through: a touch taken before any
// of it changes is never combined with one taken after.
struct Measure {
    int screenWidth, screenHeight;
    ScreenArea area;
    int panel; // the panel's id, -1 where none can be told
    bool hasMatrix;
    float matrix[9];
    bool hasLibinputMatrix; // libinput's own calibration, applied first
    float libinputMatrix[9];
    std::optional<CalibData> data; // the data file's calibration
};

struct Look {
    Measure measure;
    Mapping mapping;
    char panel[1024];   // the panel's name, printable
    bool severalPanels; // zelcal-apply must be told which
};

// Learns what the server has, and asks to hear of every change of the
// monitors, the records zelcal-apply keeps, the devices and their matrices.
void StartLooking(Display *d);

// Looks at the area and the panel's mapping as they are now, with the data
// file's calibration `data`, and puts the area into calibrationArea. On a
// screen of several monitors it says which area and why, in one line on
// standard error, each time the area moves. Where the rule refuses (several
// monitors could be meant), it says so and ends the program with status 1,
// having written nothing. Three round trips the first time, two after.
Look LookAtMapping(Display *d, const std::optional<CalibData> &data);

// Whether two looks measure touches alike.
bool SameMeasure(const Measure &a, const Measure &b);

// Whether the event tells of a change that may move the measure.
bool IsMappingChange(const XEvent &event);

// Takes every such event already queued, so that a burst of them (one
// xrandr call sends several) is looked at once.
void DrainMappingChanges(Display *d);

// The one line that says the mapping is not the one the data file assumes,
// and the command that puts it in effect; `waiting` where the run waits for
// it, else the run ends.
void SayOtherMapping(const Look &look, bool waiting);
