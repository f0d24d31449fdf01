/*
 * Checks the text lines that carry steps between the two parts of the program, and the order in
 * which steps may come. A table of lines is put to ParseStep to be taken or refused; other tests
 * fill in a Step, turn it into a line with FormatStep, parse that line and compare the fields.
 * Order is checked apart from text, through NextStage, which goes by a stage and a kind of step.
 * ParseStep is given no stage, so a line that parses can still be out of turn.
 */
#include "steps/StepLine.h"
#include "steps/StepOrder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table below: a line, and whether ParseStep takes it.
struct Line {
    // For "place" the numbers are the screen's size, the area's x, y, width and height, the
    // rotation, the count of monitors, the reason and the asked flag. The area must end on the
    // screen: x 100 with width 924 ends at 1024 and is taken, width 925 ends at 1025 and is not.
    // The rotation is a set of bits: 49 is 1 + 16 + 32, one rotation with both reflections, and is
    // taken; 3 is two rotations at once and is refused.
    const char *text;
    // Numbers have one spelling only: "01", "event05" and "+1000" are refused though their values
    // would be in range. So is a stray space at either end of a line.
    bool good;
};

// The fixture has no state of its own; it is there to hand each row to the test as a parameter.
class StepLineTest : public ::testing::TestWithParam<Line> {};

// What the root part takes, and what it refuses: a line that is not one of
// the steps as written, or whose numbers or names are out of their range.
TEST_P(StepLineTest, ReadsOnlyTheStepsAsWritten) {
    Step step{};
    // Starts empty, so that the check below can tell whether a reason was given.
    char why[256] = "";
    EXPECT_EQ(ParseStep(GetParam().text, step, why, sizeof why), GetParam().good)
        << GetParam().text << ": " << why;
    if (!GetParam().good) {
        // A refusal must come with a reason, whatever its words.
        EXPECT_NE(why[0], '\0');
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, StepLineTest, ::testing::Values(
    Line{"panel udev /dev/input/event5", true},
    Line{"panel x /dev/input/event12", true},
    // A kernel device's name is the root part's to read, not the caller's to say.
    Line{"panel x /dev/input/event12 Zelcal USB Touchscreen", false},
    Line{"panel x - touchpanel", true},
    Line{"panel x - Serial Touch Panel", true},
    Line{"panel udev -", false},
    Line{"panel udev /dev/input/event5 more", false},
    Line{"panel udev /etc/shadow", false},
    Line{"panel udev /dev/input/event5x", false},
    Line{"panel udev /dev/input/../../etc/shadow", false},
    Line{"panel udev /dev/input/event05", false},
    Line{"panel x - Quote\"Touch", false},
    Line{"panel x - Bar|Touch", false},
    Line{"panel x - Back\\slash", false},
    Line{"panel x - Bell\x07", false},
    Line{"panel x -", false},
    Line{"panel wayland /dev/input/event3", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknown none", true},
    Line{"place 1824 768 1024 0 800 600 2 2 0 1 HDMI-A-1 unknown 1.05 0 -0.02 0 0.95 0.03 0 0 1", true},
    Line{"place 1024 768 0 0 1024 768 49 1 4 0 - sway none", true},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 labwc none", true},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 wayfire none", true},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 niri none", true},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 cage none", true},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 mutter none", true},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 kwin none", true},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 none", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 gnome none", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 Sway none", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 - none", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknownsway none", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknown", false},
    Line{"place 1024 768 0 0 1025 768 1 1 4 0 DUMMY0 unknown none", false},
    // An area that starts on the screen and ends past its edge.
    Line{"place 1024 768 100 0 924 768 1 1 4 0 DUMMY0 unknown none", true},
    Line{"place 1024 768 100 0 925 768 1 1 4 0 DUMMY0 unknown none", false},
    Line{"place 1024 768 0 100 1024 668 1 1 4 0 DUMMY0 unknown none", true},
    Line{"place 1024 768 0 100 1024 669 1 1 4 0 DUMMY0 unknown none", false},
    Line{"place 1024 768 -1 0 1024 768 1 1 4 0 DUMMY0 unknown none", false},
    Line{"place 1024 768 0 0 1024 768 3 1 4 0 DUMMY0 unknown none", false},
    Line{"place 1024 768 0 0 1024 768 64 1 4 0 DUMMY0 unknown none", false},
    Line{"place 1024 768 0 0 1024 768 1 1 7 0 DUMMY0 unknown none", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 My\xc3\xa9" "cran unknown none", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknown 1 0 0 0 1 0 0 0", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknown 1 0 0 0 1 0 0 0 nan", false},
    Line{"place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknown none ", false},
    Line{"place 1024 768 0 0 1024 768 01 1 4 0 DUMMY0 unknown none", false},
    Line{"write 41 1000 73 993 1", true},
    Line{"write", true},
    Line{"write ", false},
    Line{"write -5 1000 73 993 0", true},
    Line{"write 41 1000 73 993 2", false},
    Line{"write 41 1000 73", false},
    Line{"write 41 1000 73 993 1 keep", false},
    Line{"write 41 1000 73 99x3 1", false},
    Line{"write 41 +1000 73 993 1", false},
    Line{"write 41 99999999999 73 993 1", false},
    Line{"assume", true},
    Line{"touch", true},
    Line{"touch 3", false},
    Line{"begin 15", true},
    Line{"begin 600", true},
    Line{"begin 3", true},
    Line{"begin 2", false},
    Line{"begin 601", false},
    Line{"begin", false},
    Line{"begin 15 15", false},
    Line{"keep", true},
    Line{"refuse", true},
    Line{"end", true},
    Line{"keep now", false},
    Line{"keep ", false},
    Line{" keep", false},
    Line{"Keep", false},
    Line{"calibrate", false},
    Line{"", false}));
// clang-format on

// A line longer than a step may be is refused whole, whatever it ends in:
// its end is never read as a step of its own.
TEST(StepLine, ALineTooLongIsRefused) {
    // Both ends are steps that would be taken on their own, so cutting the line short or carrying
    // on after the limit would let one through. It is StepLineMax + 10 bytes long.
    const std::string line = "refuse" + std::string(StepLineMax, ' ') + "keep";
    Step step{};
    char why[256];
    EXPECT_FALSE(ParseStep(line.c_str(), step, why, sizeof why));
    // The limit is spelled out in the message, so a change of StepLineMax has to be followed here.
    EXPECT_EQ(std::string(why), "a line longer than 255 bytes");
}

// Every compositor the table names, and none, is carried by its word; and the
// longest place step zelcal sends on X, with the longest monitor's name and
// compositor's word, still fits a line.
TEST(StepLine, EachCompositorReadsBackWithinALine) {
    // Unknown and then seven entries from the table. A compositor added to CompositorTable is
    // tested only if both the 8 here and the 7 in the loop go up with it.
    Compositor compositors[8] = {Compositor::Unknown};
    for (int i = 0; i < 7; ++i)
        compositors[i + 1] = CompositorTable[i].compositor;
    for (Compositor compositor : compositors) {
        Step place{};
        place.kind = StepKind::Place;
        // Five digits each, to make the line long.
        place.screenWidth = place.screenHeight = 32767;
        // The farthest corner that still leaves room for an area: 32766 + 1 is 32767, just on the
        // screen.
        place.area = {32766, 32766, 1, 1};
        // The bits add up to 40: one rotation and one reflection, in two digits.
        place.rotation = 8 | 32;
        place.monitors = 64;
        place.reason = 6;
        place.asked = true;
        // 63 characters and the terminating zero. If place.monitor were smaller, snprintf would
        // cut the name and the line would no longer be the longest.
        std::snprintf(place.monitor, sizeof place.monitor, "%s", std::string(63, 'M').c_str());
        place.compositor = compositor;
        place.hasLibinput = true;
        // A sign, a leading zero and nine significant digits, nine times over, make up most of the
        // line's length.
        for (int i = 0; i < 9; ++i)
            place.libinput[i] = -0.0123456791f;
        // One more than the longest line, for the terminating zero.
        char line[StepLineMax + 1];
        ASSERT_TRUE(FormatStep(place, line, sizeof line)) << CompositorName(compositor);
        Step back{};
        // Set beforehand to some other compositor than the one expected, so that the comparison
        // passes only if ParseStep stored the right one: Cage where Sway is expected, Sway
        // everywhere else.
        back.compositor = compositor == Compositor::Sway ? Compositor::Cage : Compositor::Sway;
        char why[256];
        ASSERT_TRUE(ParseStep(line, back, why, sizeof why)) << line << ": " << why;
        EXPECT_EQ(back.compositor, compositor) << line;
    }
}

// What the user's part writes, the root part reads back the same.
TEST(StepLine, WrittenStepsReadBack) {
    Step place{};
    place.kind = StepKind::Place;
    place.screenWidth = 1824;
    place.screenHeight = 768;
    place.area = {1024, 0, 800, 600};
    // Written as 18; both bits must survive, the rotation and the reflection.
    place.rotation = 2 | 16;
    place.monitors = 2;
    place.reason = 0;
    place.asked = true;
    std::snprintf(place.monitor, sizeof place.monitor, "HDMI-A-1");
    place.compositor = Compositor::Wayfire;
    place.hasLibinput = true;
    // Compared for equality below, not nearness. 1.05f and 0.95f have no exact decimal form this
    // short, so the line must carry enough digits to give back the same float.
    const float libinput[9] = {1.05f, 0, -0.02f, 0, 0.95f, 0.03f, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        place.libinput[i] = libinput[i];
    char line[StepLineMax + 1];
    ASSERT_TRUE(FormatStep(place, line, sizeof line));
    Step back{};
    char why[256];
    ASSERT_TRUE(ParseStep(line, back, why, sizeof why)) << line << ": " << why;
    EXPECT_EQ(back.area.x, 1024);
    EXPECT_EQ(back.rotation, 2u | 16u);
    EXPECT_TRUE(back.asked);
    EXPECT_STREQ(back.monitor, "HDMI-A-1");
    EXPECT_EQ(back.compositor, Compositor::Wayfire);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back.libinput[i], libinput[i]) << i;

    // A kernel device by its node alone, whatever name the caller has for
    // it; a serial one by its name.
    Step panel{};
    // Has both a node and a name, to show that the node wins and the name is left out of the line.
    panel.kind = StepKind::Panel;
    std::snprintf(panel.node, sizeof panel.node, "/dev/input/event7");
    std::snprintf(panel.name, sizeof panel.name, "eGalax Inc. USB TouchController");
    ASSERT_TRUE(FormatStep(panel, line, sizeof line));
    EXPECT_STREQ(line, "panel x /dev/input/event7");
    ASSERT_TRUE(ParseStep(line, back, why, sizeof why)) << why;
    EXPECT_STREQ(back.node, "/dev/input/event7");
    // back still holds the place step parsed before, so what a line does not say has to be cleared
    // or left empty by the parser.
    EXPECT_STREQ(back.name, "");
    EXPECT_FALSE(back.udev);
    // Without a node the name goes into the line instead, spaces and full stop included.
    panel.node[0] = '\0';
    ASSERT_TRUE(FormatStep(panel, line, sizeof line));
    ASSERT_TRUE(ParseStep(line, back, why, sizeof why)) << why;
    EXPECT_STREQ(back.name, "eGalax Inc. USB TouchController");

    Step begin{};
    begin.kind = StepKind::Begin;
    // Within the 3 to 600 seconds that the table above shows as the bounds: 2 and 601 are refused
    // there.
    begin.checkSeconds = 42;
    ASSERT_TRUE(FormatStep(begin, line, sizeof line));
    ASSERT_TRUE(ParseStep(line, back, why, sizeof why)) << why;
    EXPECT_EQ(back.checkSeconds, 42);
    Step write{};
    write.kind = StepKind::Write;
    write.wholeMap = true;
    ASSERT_TRUE(FormatStep(write, line, sizeof line));
    ASSERT_TRUE(ParseStep(line, back, why, sizeof why)) << why;
    EXPECT_TRUE(back.wholeMap);
}

// Each step once, in order; "refuse" once anything is in place; "end" at
// any time.
TEST(StepOrder, EachStepComesInItsTurn) {
    // A sample of stages and steps rather than every combination. Touch may follow touch, but once
    // Touching has begun, write has to wait until the stage is Fitted.
    const struct {
        Stage stage;
        StepKind kind;
        bool allowed;
        // The name of the step that should have come, which is given on a refusal; rows that are
        // allowed leave it empty, and it is not compared for them.
        const char *expected;
    } cases[] = {
        {Stage::Started, StepKind::Panel, true, ""},
        {Stage::Started, StepKind::Place, false, "panel"},
        {Stage::Started, StepKind::Refuse, false, "panel"},
        {Stage::Identified, StepKind::Panel, false, "place"},
        {Stage::Placed, StepKind::Write, false, "assume"},
        {Stage::Placed, StepKind::Refuse, false, "assume"},
        {Stage::Assumed, StepKind::Assume, false, "write"},
        {Stage::Assumed, StepKind::Refuse, true, ""},
        {Stage::Assumed, StepKind::Keep, false, "write"},
        {Stage::Assumed, StepKind::Touch, true, ""},
        {Stage::Touching, StepKind::Touch, true, ""},
        {Stage::Touching, StepKind::Write, false, "touch"},
        {Stage::Touching, StepKind::Refuse, true, ""},
        {Stage::Fitted, StepKind::Touch, false, "write"},
        {Stage::Fitted, StepKind::Write, true, ""},
        {Stage::Fitted, StepKind::Refuse, true, ""},
        {Stage::Written, StepKind::Touch, false, "begin"},
        {Stage::Written, StepKind::Write, false, "begin"},
        {Stage::Written, StepKind::Keep, false, "begin"},
        {Stage::Written, StepKind::Refuse, true, ""},
        {Stage::Begun, StepKind::Begin, false, "keep"},
        {Stage::Begun, StepKind::Keep, true, ""},
        {Stage::Begun, StepKind::Refuse, true, ""},
        {Stage::Ended, StepKind::Refuse, false, "end"},
        {Stage::Ended, StepKind::Keep, false, "end"},
        {Stage::Written, StepKind::End, true, ""},
    };
    for (const auto &c : cases) {
        // Left without a value on purpose of the check below: on a refusal NextStage must still
        // fill it in, with the stage it was given, so that a step out of turn moves nothing on.
        Stage next;
        const char *expected = "";
        EXPECT_EQ(NextStage(c.stage, c.kind, next, expected), c.allowed) << StepName(c.kind);
        if (!c.allowed) {
            EXPECT_STREQ(expected, c.expected) << StepName(c.kind);
            EXPECT_EQ(next, c.stage);
        }
    }
}

} // namespace
