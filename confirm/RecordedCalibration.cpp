#include "RecordedCalibration.h"

bool CalibrationOfBytes(const ApplyOptions &options, const FileBytes &data, const char *which,
                        Calibration &calibration, ApplyProblem &problem) {
    const std::optional<CalibData> parsed = CalibDataOf(data);
    const PathBuffer path = DataFilePathOf(*options.profile);
    return CalibrationOfData(*options.profile, parsed, path.text, which, calibration, problem);
}
