/*
 * Runs one calibration from the first check to the exit status. Settings reach the screen through
 * globals, the touched range comes back in `touches`, and CalibFileWrite's outcome decides the
 * status. A cancelled or refused screen ends the program before that write.
 */
#include "CalibFileWrite.h"
#include "CalibrationScreen.h"
#include "ExitStatus.h"
#include "profile/BuiltInChoices.h"
#include "settings/MessageSettings.h"
#include "text/DisplayNotOpened.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>

namespace {

int ExitStatusOf(CalibOutcome outcome) {
    switch (outcome) {
    case CalibOutcome::Written:
        return ExitWritten;
    case CalibOutcome::LeftAsFlagged:
        return ExitLeftFlagged;
    case CalibOutcome::ReadFailed:
    case CalibOutcome::EmptyRange:
    case CalibOutcome::WriteFailed:
        // The three failures share one status. With no default label, a compiler can point out an
        // outcome added later.
        break;
    }
    return ExitFailure;
}

} // namespace

int main() {
    // Before any window: a run that could not write its file would
    // otherwise take both touches for nothing.
    std::optional<CalibData> data = DataFileReadyOrEnd();

    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: %s\n", Profile.programName, DisplayNotOpenedText().text);
        return ExitFailure;
    }
    FontRead();

    // DrawMaker dereferences calibrationProfile, so it has to be set before the screen runs.
    calibrationProfile = &Profile;
    calibrationCaller = Profile.programName;
    calibrationDataPath = DataFilePath();
    CalibrationTouches touches;
    switch (RunCalibrationScreen(d, data, DataFileNow, touches)) {
    case ScreenEnd::Cancelled:
        std::exit(ExitCancelled);
    case ScreenEnd::Refused:
        XCloseDisplay(d);
        return ExitFailure;
    case ScreenEnd::Touched:
        break;
    }
    int minimumxposition = touches.minx;
    int maximumxposition = touches.maxx;
    int minimumyposition = touches.miny;
    int maximumyposition = touches.maxy;
    std::exit(ExitStatusOf(
        CalibFileWrite(d, minimumxposition, maximumxposition, minimumyposition, maximumyposition)));
}
