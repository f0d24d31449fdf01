// Before any X header: Xlib's None and Bool macros would break it.
#include <gtest/gtest.h>

#include "layout/AreaQuery.h"

#include <X11/extensions/randr.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A monitor as the server lists it: its name, place, flag and outputs.
struct GivenMonitor {
    std::string name;
    ScreenArea area;
    bool primary;
    // Ids of entries in the output list. The order matters: the first one decides the rotation
    // reported for the monitor, so {62, 61} expects that of Dp and {61, 62} that of Hdmi.
    std::vector<unsigned long> outputs;
};

// An output, on (`crtc` its CRTC's id, showing `area` turned by
// `rotation`) or off (crtc 0).
struct GivenOutput {
    unsigned long id;
    std::string name;
    // Zero means off; such an output is still listed, but gets no entry in the CRTC list.
    unsigned long crtc;
    ScreenArea area;
    unsigned rotation;
};

// A screen of 1824 by 768 as the server would tell of it, held in a layout
// as the survey fills it.
struct Screen1824 {
    // Holds bare pointers into the three vectors below, so they must stay unchanged after
    // construction, and a copy of this struct would still point into the original.
    ScreenLayout layout{};
    std::vector<Monitor> monitors;
    std::vector<Output> outputs;
    std::vector<Crtc> crtcs;

    // Converts the readable test data into the survey's own structures, then hangs them on the
    // layout. A primaryOutput of 0 and an empty record stand for none.
    Screen1824(const std::vector<GivenMonitor> &given, const std::vector<GivenOutput> &givenOutputs,
               unsigned long primaryOutput = 0, const std::string &recorded = "") {
        for (const GivenMonitor &one : given) {
            // Zeroed first, because outputCount serves below as the index of the next free place.
            Monitor monitor{};
            monitor.area = one.area;
            monitor.primary = one.primary;
            // The name has a fixed size in the layout; snprintf cuts a longer one and still
            // terminates it.
            std::snprintf(monitor.name, sizeof monitor.name, "%s", one.name.c_str());
            for (unsigned long output : one.outputs)
                monitor.outputs[monitor.outputCount++] = output;
            monitors.push_back(monitor);
        }
        for (const GivenOutput &one : givenOutputs) {
            Output output{};
            output.id = one.id;
            output.crtc = one.crtc;
            std::snprintf(output.name, sizeof output.name, "%s", one.name.c_str());
            outputs.push_back(output);
            if (one.crtc)
                crtcs.push_back({one.crtc, one.area, one.rotation});
        }
        layout.screenWidth = 1824;
        layout.screenHeight = 768;
        layout.monitorCount = static_cast<int>(monitors.size());
        // Taken only once the vectors are full: a later push_back could move the elements and
        // leave this pointer dangling.
        layout.monitors = monitors.data();
        layout.namesKnown = true;
        layout.primaryOutput = primaryOutput;
        layout.outputCount = static_cast<int>(outputs.size());
        layout.outputs = outputs.data();
        layout.crtcCount = static_cast<int>(crtcs.size());
        layout.crtcs = crtcs.data();
        std::snprintf(layout.recorded, sizeof layout.recorded, "%s", recorded.c_str());
    }
};

// Side by side they fill the screen's width, 1024 + 800 = 1824. They differ in size and place, so
// a mix-up of the two shows in the result.
constexpr ScreenArea LeftArea{0, 0, 1024, 768}, RightArea{1024, 0, 800, 600};
// The outputs have different rotations, which lets a test tell from the rotation alone which of
// them was used.
const GivenOutput Hdmi{61, "HDMI-1", 41, LeftArea, RR_Rotate_0};
const GivenOutput Dp{62, "DP-1", 42, RightArea, RR_Rotate_90};
// Known to the server but showing nothing: asking for it by name gives Inactive, where an unknown
// name gives NoSuchName.
const GivenOutput Off{63, "DP-2", 0, {}, 0};

// One row: the monitors and the wishes put in, then the answer expected. The defaults serve rows
// that expect no area, which can stop after found.
struct QueryCase {
    const char *what;
    std::vector<GivenMonitor> monitors;
    unsigned long primaryOutput;
    std::string recorded;
    const char *wanted; // --output, or nullptr
    AreaFound found;
    // Compared only when found is Chosen, like the fields after it.
    AreaReason reason = AreaReason::Refused;
    // Expected empty when the screen has a single monitor, whereas of two mirrored ones the first
    // gives its name.
    std::string name = ""; // of the area chosen
    ScreenArea area = {};
    unsigned rotation = 0;
    // True when a record exists but matches no usable place. The whole name has to match, so the
    // record "HDMI" does not stand for HDMI-1.
    bool recordAbsent = false;
};

// gtest finds this through the type of its argument, so it has to live in the same namespace as
// QueryCase.
void PrintTo(const QueryCase &c, std::ostream *os) {
    *os << c.what;
}

class AreaQueryTest : public ::testing::TestWithParam<QueryCase> {};

// The monitors as the server lists them, the record and the primary output
// as it has them: the area, its name, its orientation, and whether the
// record was passed over for a monitor that is away.
TEST_P(AreaQueryTest, TheRuleOverWhatTheServerSays) {
    const QueryCase &c = GetParam();
    // The three outputs are the same in each row, even where no monitor of the row uses them; a
    // row varies the monitors, the primary output and the record.
    Screen1824 screen(c.monitors, {Hdmi, Dp, Off}, c.primaryOutput, c.recorded);
    AreaRequest request;
    request.wanted = c.wanted;
    // Set for all rows; those with an empty record show the rule without one.
    request.followRecord = true;
    CalibrationPlace place = FindCalibrationArea(screen.layout, request);
    EXPECT_EQ(place.found, c.found);
    // Without a chosen area the remaining fields have nothing to be compared with.
    if (c.found != AreaFound::Chosen)
        return;
    EXPECT_EQ(place.reason, c.reason);
    EXPECT_EQ(place.name, c.name);
    EXPECT_TRUE(SameArea(place.area, c.area)) << place.area.width << "x" << place.area.height << "+"
                                              << place.area.x << "+" << place.area.y;
    // The rotation is not part of the place: it is looked up in the layout afterwards, from the
    // place that was found.
    EXPECT_EQ(AreaRotation(screen.layout, place), c.rotation);
    EXPECT_EQ(place.recordAbsent, c.recordAbsent);
}

const GivenMonitor HdmiMonitor{"HDMI-1", LeftArea, false, {61}};
const GivenMonitor DpMonitor{"DP-1", RightArea, false, {62}};
// Flagged primary but far too small to calibrate on, so the choice has to go on to the next rule.
const GivenMonitor Tiny{"TINY", {0, 0, 1, 1}, true, {}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layouts, AreaQueryTest, ::testing::Values(
    QueryCase{"a monitor asked for by its whole name", {HdmiMonitor, DpMonitor}, 0, "", "DP-1", AreaFound::Chosen, AreaReason::Asked, "DP-1", RightArea, RR_Rotate_90, false},
    QueryCase{"a name that only begins a monitor's", {HdmiMonitor, DpMonitor}, 0, "", "DP", AreaFound::NoSuchName},
    QueryCase{"an output asked for, part of a monitor of the user's", {{"BOTH", {0, 0, 1824, 768}, true, {61, 62}}}, 0, "", "DP-1", AreaFound::Chosen, AreaReason::Asked, "DP-1", RightArea, RR_Rotate_90, false},
    QueryCase{"an output that is off", {HdmiMonitor}, 0, "", "DP-2", AreaFound::Inactive},
    QueryCase{"the recorded monitor", {HdmiMonitor, {"DP-1", RightArea, true, {62}}}, 0, "HDMI-1", nullptr, AreaFound::Chosen, AreaReason::Recorded, "HDMI-1", LeftArea, RR_Rotate_0, false},
    QueryCase{"a record that only begins a monitor's name", {HdmiMonitor, {"DP-1", RightArea, true, {62}}}, 0, "HDMI", nullptr, AreaFound::Chosen, AreaReason::Primary, "DP-1", RightArea, RR_Rotate_90, true},
    QueryCase{"the recorded output off: the primary, unrecorded", {{"DP-1", RightArea, true, {62}}, {"OTHER", LeftArea, false, {}}}, 0, "DP-2", nullptr, AreaFound::Chosen, AreaReason::Primary, "DP-1", RightArea, RR_Rotate_90, true},
    QueryCase{"the recorded monitor the only one left", {HdmiMonitor}, 0, "HDMI-1", nullptr, AreaFound::Chosen, AreaReason::OnlyCandidate, "", LeftArea, RR_Rotate_0, false},
    QueryCase{"a 1x1 primary: the monitor of the primary output", {Tiny, HdmiMonitor, DpMonitor}, 62, "", nullptr, AreaFound::Chosen, AreaReason::PrimaryOutput, "DP-1", RightArea, RR_Rotate_90, false},
    QueryCase{"the primary output the first of a monitor's two", {{"LEFT", LeftArea, false, {63}}, {"RIGHT", RightArea, false, {62, 61}}}, 62, "", nullptr, AreaFound::Chosen, AreaReason::PrimaryOutput, "RIGHT", RightArea, RR_Rotate_90, false},
    QueryCase{"the primary output the last of a monitor's two", {{"LEFT", LeftArea, false, {63}}, {"RIGHT", RightArea, false, {61, 62}}}, 62, "", nullptr, AreaFound::Chosen, AreaReason::PrimaryOutput, "RIGHT", RightArea, RR_Rotate_0, false},
    QueryCase{"two mirrored, none primary", {HdmiMonitor, {"DP-1", LeftArea, false, {62}}}, 0, "", nullptr, AreaFound::Chosen, AreaReason::OnlyCandidate, "HDMI-1", LeftArea, RR_Rotate_0, false},
    QueryCase{"two, none primary", {HdmiMonitor, DpMonitor}, 0, "", nullptr, AreaFound::Refused}));
// clang-format on

// However many monitors there are, every one of them counts: the record
// names the last of seventy.
TEST(AreaQueryManyTest, EveryMonitorCountsHoweverMany) {
    std::vector<GivenMonitor> monitors;
    // Lays the monitors out in rows of 16, a hundred pixels apart, so that no two share a
    // rectangle and count as mirrored. The last one, 69, lands at x = 69 % 16 * 100 = 500 and y =
    // 69 / 16 * 100 = 400, and all of them lie inside the screen.
    for (int i = 0; i < 70; ++i)
        monitors.push_back(
            {"M" + std::to_string(i), {(i % 16) * 100, (i / 16) * 100, 64, 64}, false, {}});
    // No outputs and no primary monitor, so nothing but the record can single one out. A survey or
    // search that stopped early would miss M69.
    Screen1824 screen(monitors, {}, 0, "M69");
    AreaRequest request;
    request.followRecord = true;
    CalibrationPlace place = FindCalibrationArea(screen.layout, request);
    EXPECT_EQ(place.found, AreaFound::Chosen);
    EXPECT_EQ(place.reason, AreaReason::Recorded);
    EXPECT_STREQ(place.name, "M69");
    EXPECT_TRUE(SameArea(place.area, ScreenArea{500, 400, 64, 64}));
}

} // namespace
