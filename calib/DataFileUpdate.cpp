#include "DataFileUpdate.h"

#include "AtomicFileReplace.h"
#include "DataFileText.h"

#include <fstream>

DataFileUpdateResult UpdateDataFile(const PanelProfile &profile, const std::string &path, int W,
                                    int H, int minx, int maxx, int miny, int maxy) {
    std::optional<CalibData> calibData;
    {
        std::ifstream file(path);
        if (file.is_open()) calibData = ParseCalibData(file);
    }
    if (calibData && (*calibData)[4] == 1) return {CalibOutcome::LeftAsFlagged, 0};

    CalibrationRange current{};
    if (calibData) current = {(*calibData)[0], (*calibData)[1], (*calibData)[2], (*calibData)[3]};
    CalibrationRange range =
        ComputeCalibration(profile, W, H, minx, maxx, miny, maxy, calibData ? &current : nullptr);

    int error = ReplaceFileAtomically(path, FormatCalibData(range));
    if (error) return {CalibOutcome::WriteFailed, error};
    return {CalibOutcome::Written, 0};
}
