#include "DataFileUpdate.h"

#include "AtomicFileReplace.h"
#include "DataFileText.h"

#include <cstdio>

DataFileUpdateResult UpdateDataFile(const PanelProfile &profile, const char *path, int W, int H,
                                    int minx, int maxx, int miny, int maxy) {
    std::optional<CalibData> calibData;
    if (std::FILE *file = std::fopen(path, "r")) {
        calibData = ParseCalibData(file);
        std::fclose(file);
    }
    if (calibData && (*calibData)[4] == 1)
        return {CalibOutcome::LeftAsFlagged, 0};

    CalibrationRange current{};
    if (calibData)
        current = {(*calibData)[0], (*calibData)[1], (*calibData)[2], (*calibData)[3]};
    CalibrationRange range =
        ComputeCalibration(profile, W, H, minx, maxx, miny, maxy, calibData ? &current : nullptr);

    char text[CalibTextSize];
    std::size_t length = FormatCalibData(range, text);
    int error = ReplaceFileAtomically(path, text, length);
    if (error)
        return {CalibOutcome::WriteFailed, error};
    return {CalibOutcome::Written, 0};
}
