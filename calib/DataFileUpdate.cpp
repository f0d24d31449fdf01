#include "DataFileUpdate.h"

#include "AtomicFileReplace.h"
#include "DataFileRead.h"

DataFileUpdateResult UpdateDataFile(const PanelProfile &profile, const char *path, int W, int H,
                                    int minx, int maxx, int miny, int maxy) {
    // Read and replace the same file: the one at the end of any links.
    PathBuffer target;
    DataFileRead read = ReadDataFileBehindLinks(path, target);
    if (read.error)
        return {CalibOutcome::ReadFailed, read.error};
    const std::optional<CalibData> &calibData = read.calibData;
    if (calibData && (*calibData)[4] == 1)
        return {CalibOutcome::LeftAsFlagged, 0};

    CalibrationRange current{};
    if (calibData)
        current = RangeOf(*calibData);
    CalibrationRange range =
        ComputeCalibration(profile, W, H, minx, maxx, miny, maxy, calibData ? &current : nullptr);
    // A driver would divide by an empty range, and a nearly empty one sends
    // every touch to an edge; with the flag 1 written, no later run could
    // mend either.
    if (RangeTooNarrow(profile, range))
        return {CalibOutcome::EmptyRange, 0};

    char text[CalibTextSize];
    std::size_t length = FormatCalibData(range, text);
    int error = ReplaceFileAtomically(target.text, text, length);
    if (error)
        return {CalibOutcome::WriteFailed, error};
    return {CalibOutcome::Written, 0};
}

DataFileUpdateResult CheckDataFileUpdate(const char *path, std::optional<CalibData> &data) {
    PathBuffer target;
    DataFileRead read = ReadDataFileBehindLinks(path, target);
    data = read.calibData;
    if (read.error)
        return {CalibOutcome::ReadFailed, read.error};
    if (data && (*data)[4] == 1)
        return {CalibOutcome::LeftAsFlagged, 0};
    if (int error = ReplaceableError(target.text))
        return {CalibOutcome::WriteFailed, error};
    return {CalibOutcome::Written, 0};
}
