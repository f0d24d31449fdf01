#pragma once

// What tells the calibration programs apart. All numbers are in panel units;
// the extrapolation to the panel edges relies on u[0] == v[0] == Posoffset and
// PanelXmax - u[1] == PanelYmax - v[1] == Posoffset, checked below.
struct PanelProfile {
    const char *programName;
    double PanelXmax;
    double PanelYmax;
    double u[2]; // cross x positions: top-left point, bottom-right point
    double v[2]; // cross y positions
    double Posoffset;
    const char *dataFileName; // inside the build-time configuration directory
    // zelcal's own calibration of the whole map (see fit/MapFileText.h),
    // which no calibration program measures: its file holds a matrix, and
    // the numbers above are none.
    bool wholeMap = false;
};

// clang-format off
//                                          program     max X  max Y  u            v            Posoffset  data file
inline constexpr PanelProfile PROFILE_10BIT{"zelcalpu", 1023,  1023,  {50, 973},   {50, 973},   50,        "ZeltDataP"};
inline constexpr PanelProfile PROFILE_12BIT{"zelcals",  4095,  4095,  {300, 3795}, {300, 3795}, 300,       "ZeltDataS"};
// clang-format on

// Every profile a program is built with. A new panel is one more row above and
// one more entry here (and its program name in the build's list).
inline constexpr const PanelProfile *PanelProfiles[] = {&PROFILE_10BIT, &PROFILE_12BIT};

// zelcal's calibration of the whole map: an affine matrix fitted to six
// touches, for a panel of any range, however it lies.
inline constexpr PanelProfile PROFILE_WHOLE_MAP{"zelcal",     0,   0, {0, 0}, {0, 0}, 0,
                                                "ZeltMatrix", true};

// Every kind of calibration a panel can have in effect, one at a time: each
// program's data file, and the whole map.
inline constexpr const PanelProfile *CalibrationKinds[] = {&PROFILE_10BIT, &PROFILE_12BIT,
                                                           &PROFILE_WHOLE_MAP};

// The extrapolation from the crosses to the panel edges uses one offset for
// both edges of both axes: every profile must put its crosses that far in.
constexpr bool CrossesSitPosoffsetIn(const PanelProfile &p) {
    return p.u[0] == p.Posoffset && p.v[0] == p.Posoffset && p.PanelXmax - p.u[1] == p.Posoffset &&
           p.PanelYmax - p.v[1] == p.Posoffset;
}

constexpr bool EveryProfileHolds() {
    for (const PanelProfile *profile : PanelProfiles)
        if (!CrossesSitPosoffsetIn(*profile))
            return false;
    return true;
}
static_assert(EveryProfileHolds(), "a profile's crosses must sit Posoffset in from each edge");

// The profile of the program called `programName`, or nullptr.
const PanelProfile *ProfileNamed(const char *programName);

// The kind of calibration called `name`: a program's, or "zelcal" for the
// whole map; nullptr for none.
const PanelProfile *CalibrationNamed(const char *name);

// "zelcalpu or zelcals", from the table of profiles; "zelcalpu, zelcals or
// zelcal", from the kinds of calibration.
const char *ProgramNames();
const char *CalibrationNames();

// The profile that fits a panel of this raw range: the one whose range it
// is (0 to 1023 in both axes is a 10-bit panel, zelcalpu's); the finest for
// any other.
const PanelProfile &ProfileForRawRange(int minX, int maxX, int minY, int maxY);
