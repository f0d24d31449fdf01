#pragma once

#include "PanelTouches.h"
#include "check/CheckVerdict.h"
#include "confirm/RecordGuard.h"
#include "fit/MapTargets.h"
#include "job/ApplyOptions.h"
#include "job/MonitorLayout.h"
#include "state/CalibrationRecord.h"
#include "state/DataFileBytes.h"
#include "steps/StepOrder.h"
#include "udev/KernelPanels.h"

#include <cstddef>
#include <cstdio>

// What the conversation has settled so far. At file scope, as it is large:
// a static within a function would bring in the C++ runtime's guard.
struct Session {
    std::FILE *out;
    const PanelProfile *asked; // --program
    Stage stage;
    const PanelProfile *profile;
    ApplyOptions options; // the profile, the stack and the panel's node, as the steps said
    Step panel;
    Step place;
    KernelPanel kernel; // the panel's kernel device, where it has one
    bool known;         // it has
    bool byPort;        // a rule matches it where it is plugged in too
    int lock;
    int guard;
    FileBytes found;     // the data file as it was found
    FileBytes confirmed; // the calibration confirmed; none where none is
    bool recorded;       // a calibration was ever confirmed here
    FileBytes written;   // the data file this conversation wrote

    // The panel's own touches, which the root part reads from its kernel
    // device: where it has one (witnessed), the check is kept only where
    // they landed on its crosses; where it has none (a serial panel on X),
    // only where an administrator's password was given (adminGranted).
    bool witnessed;
    bool adminGranted;
    PanelTouches touches;
    bool touchesOpen;

    // A calibration of the whole map: the readings of the touches on its
    // targets, which of them are yet to be touched (bit i for target i),
    // how many times some were touched again, and the map fitted, in the
    // area's normalised coordinates after the monitor's turn. Of the
    // targets touched again as misplaced: their readings before, and those
    // whose touch came again where it had been, which the others outvoted.
    PlanePoint readings[MapTargetCount];
    unsigned toTouch;
    int rounds;
    const char *round; // "next", "again" (misplaced touches), "all" (every target again)
    PlanePoint earlier[MapTargetCount];
    unsigned retouched;
    unsigned touchedAlike;
    bool fitted;
    MapNumbers map;

    // The check as the panel reports it: its countdown at each cross, the
    // calibration it checks (from the panel's normalised readings to the
    // screen's pixels), the cross touched next, and how it went.
    int checkSeconds;
    bool checking;
    TransformationMatrix checked;
    Target targets[CheckTargetCount];
    int checkTarget;
    bool checkMissed;
    CheckOutcome checkVerdict;
};
extern Session session;
// The record of what to put back, as this conversation writes it.
extern PendingCalibration record;

// One answer's line, "ok ..." or "fail ...": a line break inside it would
// be another answer.
__attribute__((format(printf, 1, 2))) void Answer(const char *format, ...);

// What the guard does where the root part is gone: the files alone. The
// panel's matrix, on X, is the user's part's to set back.
void PutFilesBack(const PanelProfile &profile, const PendingCalibration &pending);

// Whatever a check of this conversation left goes back; false, said in
// `said`, where anything could not.
bool PutBackWhatIsLeft(char *said, std::size_t size);

// The monitor as the place step gave it, and in `layout` its words for
// what keeps the calibration.
MappedMonitor Monitor(char *layout, std::size_t size);

// The panel's device as the kernel has it now: the same panel plugged in
// again, where the user did, has another node and folder.
void RefreshPanel();

// What keeps a calibration across a restart, as it is now; false, answered,
// where it cannot be read.
bool ReadKept(FileBytes &kept);

// The record of what to put back written before what it records; false,
// answered, where it cannot be, and nothing was changed.
bool WriteRecord();

// The panel's kernel device opened for its touches, where it is not yet:
// false, answered, where it cannot be.
bool OpenTouches();

// Where a reading of the panel lands, in its normalised coordinates: 0 to 1
// across its raw range, as libinput and the X server divide it.
PlanePoint Normalised(const RawTouch &touch);
