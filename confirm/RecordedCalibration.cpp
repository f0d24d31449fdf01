/*
 * Turns recorded bytes into a calibration, or compares two sets of them, by one of two readings
 * that the profile's wholeMap chooses: a map's text, or a data file.
 */
#include "RecordedCalibration.h"
#include "text/Translation.h"

bool CalibrationOfBytes(const ApplyOptions &options, const FileBytes &data, const char *which,
                        Calibration &calibration, ApplyProblem &problem) {
    const PathBuffer path = DataFilePathOf(*options.profile);
    if (options.profile->wholeMap) {
        const std::optional<MapNumbers> map =
            data.present ? ParseMapText(data.bytes, data.size) : std::nullopt;
        // Only bytes that are there and do not parse are refused here; an absent file goes on as
        // an empty map.
        if (data.present && !map)
            return Refuse(problem, _("%s%s holds no calibration (six numbers)"), which, path.text);
        return CalibrationOfMap(map, path.text, which, calibration, problem);
    }
    const std::optional<CalibData> parsed = CalibDataOf(data);
    return CalibrationOfData(*options.profile, parsed, path.text, which, calibration, problem);
}

bool SameCalibrationOf(const ApplyOptions &options, const FileBytes &a, const FileBytes &b) {
    return options.profile->wholeMap ? SameBytes(a, b) : SameCalibration(a, b);
}
