/*
 * Finds the calibration area for this program and keeps it in one global, so a caller learns from
 * the result whether positions based on the old area still hold.
 */
#include "CalibrationAreaInUse.h"

#include "ExitStatus.h"
#include "layout/AreaQuery.h"
#include "profile/BuiltInChoices.h"

#include <cstdio>
#include <cstdlib>

ScreenArea calibrationArea{0, 0, 0, 0};

bool TakeCalibrationArea(Display *d) {
    AreaRequest request;
    request.program = Profile.programName;
    CalibrationPlace place = FindCalibrationArea(d, request);
    char text[4096];
    // Exiting here leaves calibrationArea as it was; everything below can count on a chosen area.
    if (place.found != AreaFound::Chosen) {
        RefusalText(place, Profile.programName, text, sizeof text);
        std::fprintf(stderr, "%s: %s\n", Profile.programName, text);
        std::exit(ExitFailure);
    }
    // Returning before the message keeps repeated calls quiet while the area stays put.
    if (SameArea(place.area, calibrationArea))
        return false;
    calibrationArea = place.area;
    // Where touches on the touch monitor seem to do nothing, this says the
    // crosses are elsewhere.
    if (place.monitors > 1) {
        DescribeArea(place, text, sizeof text);
        std::fprintf(stderr, "%s: calibrating on %s, %s\n", Profile.programName, text,
                     AreaReasonText(place.reason));
    }
    return true;
}
