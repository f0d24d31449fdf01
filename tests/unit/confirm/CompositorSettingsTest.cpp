/*
 * Checks how a panel's calibration matrix is found in what three compositors offer: labwc's XML
 * configuration, niri's KDL configuration, and the value busctl prints for KWin. The three matrix
 * suites share one row type and one way of naming rows, and each asks first whether a matrix was
 * found and only then for its six numbers. A separate suite covers the D-Bus object path made from
 * an input device's node. No compositor or bus is needed, as all the input is text in the rows.
 */
#include "confirm/CompositorSettings.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The labwc row that gives a device by its own name spells this same text out in its XML, so the
// two have to change together.
const char *const Panel = "Zelcal USB Touchscreen";

// One text and what must be read from it. `matrix` stays empty where `found` is false, as the
// tests then never look at it.
struct Case {
    // Says what the row is about, and also becomes part of the test's name, so it has to be unique
    // within its suite even after punctuation is replaced.
    const char *what;
    const char *text;
    bool found;
    // In libinput's order, the first two rows of the 3 by 3 matrix: a b c d e f.
    std::vector<double> matrix;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of Case.
// Failures then show the description instead of the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so "a touchpad's
// category" becomes "a_touchpad_s_category". Two rows that differ only in punctuation would
// collide, and duplicate names are refused when the tests are registered.
std::string Named(const testing::TestParamInfo<Case> &info) {
    std::string name;
    // The cast matters: isalnum is undefined for a negative char, which a byte beyond ASCII can
    // be.
    for (const char *c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The rows fix an order of preference: the panel's own name, then "touch", then "default". Where
// all three are present, the expected 1 0 0.5 belongs to the named device, and the 2s of touch and
// the 3s of default lose. A category that merely begins with "touch", such as "touchpad", is no
// match.
class LabwcTest : public testing::TestWithParam<Case> {};

TEST_P(LabwcTest, FindsTheMatrixLabwcGivesThePanel) {
    const Case &c = GetParam();
    // A copy for this run, so that data() gives a writable buffer and the literal in the row is
    // never handed over.
    std::string text = c.text;
    double matrix[6] = {};
    // Stops here on a mismatch, so the numbers are compared only when a matrix was both expected
    // and found.
    ASSERT_EQ(LabwcCalibrationMatrix(text.data(), Panel, matrix), c.found);
    if (c.found) {
        // Compared exactly, with no tolerance: "1.02" in the text must become the very double that
        // the literal 1.02 is.
        EXPECT_EQ(std::vector<double>(matrix, matrix + 6), c.matrix);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RcXml, LabwcTest, testing::Values(
    Case{"the touch category, as Raspberry Pi OS writes it",
         "<?xml version=\"1.0\"?>\n<labwc_config>\n  <libinput>\n"
         "    <device category=\"touch\">\n"
         "      <calibrationMatrix>1.02 0 -0.01 0 1.05 -0.03</calibrationMatrix>\n"
         "    </device>\n  </libinput>\n</labwc_config>\n",
         true, {1.02, 0, -0.01, 0, 1.05, -0.03}},
    Case{"the panel's own name before touch and default",
         "<libinput><device category=\"default\"><calibrationMatrix>3 0 0 0 3 0</calibrationMatrix></device>"
         "<device category='touch'><calibrationMatrix>2 0 0 0 2 0</calibrationMatrix></device>"
         "<device category=\"Zelcal USB Touchscreen\"><calibrationMatrix>1 0 0.5 0 1 0.5</calibrationMatrix></device></libinput>",
         true, {1, 0, 0.5, 0, 1, 0.5}},
    Case{"touch before default",
         "<libinput><device category=\"default\"><calibrationMatrix>3 0 0 0 3 0</calibrationMatrix></device>"
         "<device category=\"touch\"><calibrationMatrix>2 0 0 0 2 0</calibrationMatrix></device></libinput>",
         true, {2, 0, 0, 0, 2, 0}},
    Case{"default alone",
         "<libinput><device category=\"default\"><calibrationMatrix>3 0 0 0 3 0</calibrationMatrix></device></libinput>",
         true, {3, 0, 0, 0, 3, 0}},
    Case{"another device's name",
         "<libinput><device category=\"Some Mouse\"><calibrationMatrix>3 0 0 0 3 0</calibrationMatrix></device></libinput>",
         false, {}},
    Case{"a touchpad's category",
         "<libinput><device category=\"touchpad\"><calibrationMatrix>3 0 0 0 3 0</calibrationMatrix></device></libinput>",
         false, {}},
    Case{"the device's other settings alone",
         "<libinput><device category=\"touch\"><naturalScroll>yes</naturalScroll></device></libinput>",
         false, {}},
    Case{"commented out",
         "<libinput><!-- <device category=\"touch\"><calibrationMatrix>2 0 0 0 2 0</calibrationMatrix></device> --></libinput>",
         false, {}},
    Case{"outside <libinput>",
         "<keyboard><device category=\"touch\"><calibrationMatrix>2 0 0 0 2 0</calibrationMatrix></device></keyboard>",
         false, {}},
    Case{"five numbers",
         "<libinput><device category=\"touch\"><calibrationMatrix>1 0 0 0 1</calibrationMatrix></device></libinput>",
         false, {}},
    Case{"no file's worth of text", "", false, {}}), Named);
// clang-format on

TEST(LabwcNameTest, ASameNamedEntityMatches) {
    // The XML has to write the ampersand as an entity, while the name asked for holds the bare
    // character, so the two are equal only once the entity is decoded.
    std::string text = "<libinput><device category=\"A &amp; B\"><calibrationMatrix>4 0 0 0 4 "
                       "0</calibrationMatrix></device></libinput>";
    double matrix[6] = {};
    ASSERT_TRUE(LabwcCalibrationMatrix(text.data(), "A & B", matrix));
    // The array started as zeros, so a 4 can only have come from this device's element.
    EXPECT_EQ(matrix[0], 4);
}

// No panel name is passed here, as the matrix belongs to the touch section as a whole. What counts
// is nesting: a matrix under input's tablet section, or under a touch section inside output, must
// not be taken.
class NiriTest : public testing::TestWithParam<Case> {};

// The refused rows include each way KDL has of commenting out: a line, a block, and "/-", which
// drops the node after it with all its children, with or without a space between. The row with "{"
// in a string would end up one level too deep if that brace were counted, and its touch section
// would then seem to lie outside input's top level.
TEST_P(NiriTest, FindsTheTouchSectionsMatrix) {
    const Case &c = GetParam();
    std::string text = c.text;
    double matrix[6] = {};
    ASSERT_EQ(NiriCalibrationMatrix(text.data(), matrix), c.found);
    if (c.found) {
        EXPECT_EQ(std::vector<double>(matrix, matrix + 6), c.matrix);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ConfigKdl, NiriTest, testing::Values(
    Case{"input's touch section",
         "input {\n    keyboard {\n        xkb { layout \"us\"; }\n    }\n"
         "    touch {\n        map-to-output \"eDP-1\"\n"
         "        calibration-matrix 1.02 0.0 -0.01 0.0 1.05 -0.03\n    }\n}\n",
         true, {1.02, 0, -0.01, 0, 1.05, -0.03}},
    Case{"on one line",
         "input { touch { calibration-matrix 2 0 0 0 2 0; } }",
         true, {2, 0, 0, 0, 2, 0}},
    Case{"a line comment",
         "input {\n    touch {\n        // calibration-matrix 2 0 0 0 2 0\n    }\n}\n",
         false, {}},
    Case{"a block comment",
         "input {\n    touch {\n        /* calibration-matrix 2 0 0 0 2 0 */\n    }\n}\n",
         false, {}},
    Case{"a node commented out with /-",
         "input {\n    touch {\n        /-calibration-matrix 2 0 0 0 2 0\n    }\n}\n",
         false, {}},
    Case{"a node commented out with /- and a space",
         "input {\n    touch {\n        /- calibration-matrix 2 0 0 0 2 0\n    }\n}\n",
         false, {}},
    Case{"a section commented out with /-",
         "input {\n    /-touch {\n        calibration-matrix 2 0 0 0 2 0\n    }\n}\n",
         false, {}},
    Case{"a tablet's, not the touch section's",
         "input {\n    tablet {\n        calibration-matrix 2 0 0 0 2 0\n    }\n    touch {\n    }\n}\n",
         false, {}},
    Case{"touch outside input",
         "output \"eDP-1\" {\n    touch {\n        calibration-matrix 2 0 0 0 2 0\n    }\n}\n",
         false, {}},
    Case{"a brace in a string before it",
         "input {\n    keyboard { xkb { options \"{\"; } }\n    touch {\n        calibration-matrix 3 0 0 0 3 0\n    }\n}\n",
         true, {3, 0, 0, 0, 3, 0}},
    Case{"a node whose name only begins so",
         "input {\n    touch {\n        calibration-matrix-x 2 0 0 0 2 0\n    }\n}\n",
         false, {}}), Named);
// clang-format on

} // namespace

namespace {

// A device node, as a full path or a bare name, and the object path it must give.
struct KWinObjectCase {
    const char *node;
    const char *object; // nullptr: refused
};

class KWinObjectTest : public testing::TestWithParam<KWinObjectCase> {};

// The last part of the node's path becomes the last element of the object path. A D-Bus path
// element takes only letters, digits and underscores, so "event-5" and "x.y" are refused, and so
// is a node with nothing after its last slash.
TEST_P(KWinObjectTest, NamesTheDevicesObject) {
    const KWinObjectCase &c = GetParam();
    // Starts as an empty string so that the failure message below can print it even if nothing was
    // written.
    char path[128] = "";
    ASSERT_EQ(KWinInputDeviceObject(c.node, path, sizeof path), c.object != nullptr) << path;
    if (c.object) {
        EXPECT_STREQ(path, c.object);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, KWinObjectTest,
    testing::Values(KWinObjectCase{"/dev/input/event5", "/org/kde/KWin/InputDevice/event5"},
                    KWinObjectCase{"event21", "/org/kde/KWin/InputDevice/event21"},
                    KWinObjectCase{"/dev/input/", nullptr},
                    KWinObjectCase{"/dev/input/event-5", nullptr},
                    KWinObjectCase{"/dev/input/event5/../x.y", nullptr}));

TEST(KWinObject, APathTooLongIsRefused) {
    // The full path is 32 characters and needs 33 bytes with its NUL. Cut to fit 30 it would end
    // in "/eve" and name a different object, so the answer has to be a refusal, not a shortened
    // path.
    char path[30];
    EXPECT_FALSE(KWinInputDeviceObject("/dev/input/event5", path, sizeof path));
}

// The rows hold the two forms the property comes in: "ad", a count and doubles, or "s" and one
// quoted string of numbers with commas. Both carry a 4 by 4 matrix, so anything but sixteen
// numbers is refused, even an array of 6 whose count is right.
class KWinMatrixTest : public testing::TestWithParam<Case> {};

// The doubles run row by row, so the six are the numbers at 0, 1, 2, 4, 5 and 6. The string runs
// column by column, so they are at 0, 4, 8, 1, 5 and 9: "0.9,0.2,0,0,0.1,0.8,0,0,0.05,0.03,..."
// gives 0.9 0.1 0.05 0.2 0.8 0.03. Reading either in the other's order would swap the off-diagonal
// terms and lose the offsets.
TEST_P(KWinMatrixTest, TakesLibinputsSix) {
    const Case &c = GetParam();
    double matrix[6] = {};
    // Set to the form that is not expected, so that a call which finds the matrix but leaves
    // `form` alone fails the check below.
    KWinMatrixForm form = c.text[0] == 'a' ? KWinMatrixForm::Text : KWinMatrixForm::Doubles;
    ASSERT_EQ(KWinCalibrationMatrix(c.text, matrix, &form), c.found);
    if (c.found) {
        EXPECT_EQ(std::vector<double>(matrix, matrix + 6), c.matrix);
        // The form it is written back in.
        EXPECT_EQ(form, c.text[0] == 'a' ? KWinMatrixForm::Doubles : KWinMatrixForm::Text);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BusctlValues, KWinMatrixTest, testing::Values(
    Case{"KWin 5.27's identity, its count first",
         "ad 16 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n",
         true, {1, 0, 0, 0, 1, 0}},
    Case{"KWin 5.27's, as busctl printed the udev matrix",
         "ad 16 0.9 0.1 0.05 0 0.2 0.8 0.03 0 0 0 1 0 0 0 0 1\n",
         true, {0.9, 0.1, 0.05, 0.2, 0.8, 0.03}},
    Case{"KWin 5.27's, signs and offsets",
         "ad 16 1.02 -0.01 -0.03 0 0.02 1.05 0.04 0 0 0 1 0 0 0 0 1\n",
         true, {1.02, -0.01, -0.03, 0.02, 1.05, 0.04}},
    Case{"KWin 5.27's, a quarter turn",
         "ad 16 0 -1 1 0 1 0 0 0 0 0 1 0 0 0 0 1",
         true, {0, -1, 1, 1, 0, 0}},
    Case{"an array of 6, which no KWin holds",
         "ad 6 0.9 0.1 0.05 0.2 0.8 0.03\n",
         false, {}},
    Case{"a count that says 16 over 15",
         "ad 16 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0\n",
         false, {}},
    Case{"a count that says 16 over 17",
         "ad 16 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1\n",
         false, {}},
    Case{"16 without their count",
         "ad 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n",
         false, {}},
    Case{"Plasma 6.3's identity",
         "s \"1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\"\n",
         true, {1, 0, 0, 0, 1, 0}},
    Case{"Plasma 6.3's, read back column by column",
         "s \"0.9,0.2,0,0,0.1,0.8,0,0,0.05,0.03,1,0,0,0,0,1\"\n",
         true, {0.9, 0.1, 0.05, 0.2, 0.8, 0.03}},
    Case{"Plasma 6.3's, a quarter turn transposed",
         "s \"0,1,0,0,-1,0,0,0,1,0,1,0,0,0,0,1\"",
         true, {0, -1, 1, 1, 0, 0}},
    Case{"Plasma 6.3's, with spaces after the commas",
         "s \"1.02, 0.02, 0, 0, -0.01, 1.05, 0, 0, -0.03, 0.04, 1, 0, 0, 0, 0, 1\"\n",
         true, {1.02, -0.01, -0.03, 0.02, 1.05, 0.04}},
    Case{"six numbers in a string",
         "s \"1.5 0 -0.25 0 2 0.125\"\n",
         false, {}},
    Case{"an empty string",
         "s \"\"\n",
         false, {}},
    Case{"nine numbers",
         "s \"1,0,0,0,1,0,0,0,1\"\n",
         false, {}},
    Case{"seventeen numbers",
         "s \"1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,7\"\n",
         false, {}},
    Case{"a string never closed",
         "s \"1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n",
         false, {}},
    Case{"sixteen numbers of no type busctl prints",
         "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n",
         false, {}}), Named);
// clang-format on

} // namespace
