#pragma once

#include "calib/CalibrationRange.h"
#include "layout/ScreenArea.h"
#include "mapping/CompositorTurn.h"

#include <cstddef>

// The steps zelcal takes its part that runs as root through, one line each
// on the root part's standard input, each answered with one line: "ok ..."
// or "fail <why>". They carry numbers, and names the root part checks
// before it writes them anywhere; nothing else.
//
//   panel x NODE | panel x - NAME | panel udev NODE
//       the panel: its kernel node (/dev/input/event5), whose name and ids
//       the root part reads itself; on X, "-" and the X server's name of a
//       serial panel, which has no kernel node
//   place W H X Y WIDTH HEIGHT ROTATION MONITORS REASON ASKED MONITOR COMPOSITOR LIBINPUT
//       the monitor it is mapped onto: the screen's size, the area, RandR's
//       rotation bits, how many monitors there are, why this one (an
//       AreaReason) and whether --output named it, its name ("-" for
//       none); the session's compositor, a name of CompositorTable or
//       "unknown", which tells whether a rule carries the monitor's turn;
//       on X, the calibration xf86-input-libinput applies first, nine
//       numbers, or "none"
//   assume          the calibration confirmed put in effect (under udev)
//   touch           a calibration of the whole map: the next touch on the
//                   panel, which the root part reads from the panel itself;
//                   answered with the target to show next, or the map fitted
//   write MINX MAXX MINY MAXY FLAG | write
//       the data file, as a calibration program writes it; alone, the
//       whole map the root part fitted
//   begin SECONDS   the new calibration put in effect (under udev), and the
//                   check's countdown at each of its crosses
//   keep            kept for good, where the panel reported the check's touches
//   refuse          the previous calibration back
//   end             done
constexpr std::size_t StepLineMax = 255; // bytes of a line, without its line break

enum class StepKind { Panel, Place, Assume, Touch, Write, Begin, Keep, Refuse, End };

// A monitor's or output's name as a step carries it: letters, digits and
// "-_.:", at most this long; MonitorNameFits tells a name that is so.
constexpr std::size_t MonitorNameMax = 63;
bool MonitorNameFits(const char *name);

// The panel's name on X: at most this long, no control character, nothing
// the X server's configuration would read as more than a name.
constexpr std::size_t PanelNameMax = 200;
bool PanelNameFits(const char *name);

struct Step {
    StepKind kind;
    // panel
    bool udev;
    char node[40]; // "" for none
    char name[PanelNameMax + 1];
    // place
    int screenWidth, screenHeight;
    ScreenArea area;
    unsigned rotation;
    int monitors;
    int reason;
    bool asked;
    char monitor[MonitorNameMax + 1]; // "" for none
    Compositor compositor;
    bool hasLibinput;
    float libinput[9];
    // write
    bool wholeMap; // no numbers: the map fitted
    CalibrationRange range;
    int flag;
    // begin
    int checkSeconds;
};

// Reads one line, without its line break; false, with `why`, for a line
// that is not one of the steps as they are written, or carries numbers out
// of their kind's range (a node that is no /dev/input/eventN, a rotation
// that is none, an area outside the screen, a name that cannot stand as
// one).
bool ParseStep(const char *line, Step &step, char *why, std::size_t size);

// Writes a step as ParseStep reads it; false where it would not fit a line.
bool FormatStep(const Step &step, char *line, std::size_t size);
