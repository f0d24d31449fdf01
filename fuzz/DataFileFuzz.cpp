// Feeds arbitrary bytes to the data file reader, and whatever it accepts to
// the calibration arithmetic, as the programs do after the second touch.

#include "calib/CalibrationRange.h"
#include "calib/DataFileText.h"

#include "harness/MemoryFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void Calibrate(const PanelProfile &profile, const CalibData &data, int W, int H) {
    const CalibrationRange current = RangeOf(data);
    // Touches at the far corners of both acceptance regions.
    const int touches[][4] = {{0, W - 1, 0, H - 1}, {W / 4, 3 * (W / 4), H / 4, 3 * (H / 4)}};
    for (const auto &t : touches) {
        CalibrationRange range =
            ComputeCalibration(profile, W, H, t[0], t[1], t[2], t[3], &current);
        Check(range.minx >= 0 && range.miny >= 0);
        Check(range.maxx <= profile.PanelXmax && range.maxy <= profile.PanelYmax);

        // What is written must read back as the same calibration, flagged.
        char text[CalibTextSize];
        std::size_t length = FormatCalibData(range, text);
        std::FILE *written = fmemopen(text, length, "r");
        auto back = ParseCalibData(written);
        std::fclose(written);
        Check(back.has_value());
        Check((*back)[0] == range.minx && (*back)[1] == range.maxx && (*back)[2] == range.miny &&
              (*back)[3] == range.maxy && (*back)[4] == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    std::FILE *file = OpenMemoryFile(bytes, size);
    if (!file)
        return 0;
    std::optional<CalibData> data = ParseCalibData(file);
    std::fclose(file);
    if (!data || (*data)[4] == 1)
        return 0;
    for (const PanelProfile *profile : PanelProfiles) {
        Calibrate(*profile, *data, 1024, 768);
        Calibrate(*profile, *data, 1, 1);
        Calibrate(*profile, *data, 7680, 4320);
    }
    return 0;
}
