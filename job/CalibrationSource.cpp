/*
 * Turns a data file, or --reset, into the matrix to apply and a few words on its source.
 * ReadCalibration chooses the way: --reset ends at once, a profile of the whole map goes through
 * CalibrationOfMap, and the rest go through CalibrationOfData. Those two take contents already
 * read, and use the path and its prefix for wording alone. On false, `problem` holds the line to
 * print and the matrix has not been assigned, though the source may already be written.
 */
#include "CalibrationSource.h"

#include "calib/DataFileRead.h"
#include "text/Translation.h"

#include <cerrno>
#include <cstdio>

#ifndef ZELCAL_SYSCONFDIR
#error "ZELCAL_SYSCONFDIR must name the directory of the data files"
#endif

PathBuffer DataFilePathOf(const PanelProfile &profile) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/%s", ZELCAL_SYSCONFDIR, profile.dataFileName);
    return path;
}

PathBuffer SettingsPathOf() {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/ZelFont", ZELCAL_SYSCONFDIR);
    return path;
}

bool ReadCalibration(const ApplyOptions &options, Calibration &calibration, ApplyProblem &problem) {
    // This must come before the profile is dereferenced, since --reset names no program and leaves
    // options.profile null.
    if (options.reset) {
        calibration.matrix = IdentityMatrix();
        std::snprintf(calibration.source, sizeof calibration.source, "--reset (no calibration)");
        return true;
    }
    const PanelProfile &profile = *options.profile;
    const PathBuffer path = DataFilePathOf(profile);
    PathBuffer target;
    if (profile.wholeMap) {
        const MapFileRead map = ReadMapFileBehindLinks(path.text, target);
        // EINVAL is told apart from the other errors because it concerns the contents, not the
        // reading: its line speaks of the six numbers instead of an errno text.
        if (map.error == EINVAL)
            return Refuse(problem, _("%s holds no calibration (six numbers)"), path.text);
        if (map.error)
            return Refuse(problem, _("cannot read %s: %s"), path.text,
                          DataFileErrorText(map.error));
        // Where none was made, another kind of calibration is the panel's,
        // if any: nothing of this one's is applied over it.
        if (!map.present)
            return Refuse(problem,
                          _("%s is not there: the panel has no calibration of the whole map; make "
                            "one with: zelcal"),
                          path.text);
        return CalibrationOfMap(map.map, path.text, "", calibration, problem);
    }
    DataFileRead read = ReadDataFileBehindLinks(path.text, target);
    // A file that is there but unreadable is no reason to fall back on the
    // uncalibrated mapping: that would undo a calibration without a word.
    if (read.error)
        return Refuse(problem, _("cannot read %s: %s"), path.text, DataFileErrorText(read.error));

    return CalibrationOfData(profile, read.calibData, path.text, "", calibration, problem);
}

bool CalibrationOfMap(const std::optional<MapNumbers> &map, const char *path, const char *which,
                      Calibration &calibration, ApplyProblem &problem) {
    // No map is a success here, with the identity matrix. ReadCalibration refuses an absent file
    // before it calls, so that a missing map never replaces another kind of calibration.
    if (!map) {
        std::snprintf(calibration.source, sizeof calibration.source, "no calibration in %s%s",
                      which, path);
        calibration.matrix = IdentityMatrix();
        return true;
    }
    const MapNumbers &n = *map;
    // The source is written before the distance check, so a refused map still leaves its six
    // numbers in it.
    std::snprintf(calibration.source, sizeof calibration.source,
                  "%s%s (%.9g %.9g %.9g %.9g %.9g %.9g)", which, path, n[0], n[1], n[2], n[3], n[4],
                  n[5]);
    if (MapTooFar(n))
        return Refuse(
            problem,
            _("%s: the calibration would send the touches far off the screen, device left "
              "as it was"),
            path);
    calibration.matrix = MapMatrix(n);
    return true;
}

bool CalibrationOfData(const PanelProfile &profile, const std::optional<CalibData> &data,
                       const char *path, const char *which, Calibration &calibration,
                       ApplyProblem &problem) {
    // Without data the range stays zero and is not looked at: the matrix is asked for with a null
    // range, and the width test below is skipped.
    CalibrationRange range{};
    if (data) {
        range = RangeOf(*data);
        std::snprintf(calibration.source, sizeof calibration.source, "%s%s (%d %d %d %d %d)", which,
                      path, (*data)[0], (*data)[1], (*data)[2], (*data)[3], (*data)[4]);
    } else {
        std::snprintf(calibration.source, sizeof calibration.source, "no calibration in %s%s",
                      which, path);
    }
    // The rule the calibration programs write by: a range this narrow would
    // send every touch to an edge and leave the pointer unusable.
    auto matrix = MatrixForCalibration(profile, data ? &range : nullptr);
    // The matrix is tested first, as there may be none at all. A range that does yield a matrix is
    // still refused where RangeTooNarrow says so.
    if (!matrix || (data && RangeTooNarrow(profile, range)))
        return Refuse(problem, _("%s: calibration range is empty, device left as it was"), path);
    calibration.matrix = *matrix;
    return true;
}
