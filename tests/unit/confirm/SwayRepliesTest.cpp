/*
 * Checks what is read out of Sway's replies and configuration, all from text made here, so no Sway
 * has to run. Small builders paste together device and output records in the layout swaymsg
 * prints; the tests then look up a touch device by name, an output by its place and the
 * configuration's text by its key. The mapping tests read configuration text for the panel's
 * identifier and ask which output it is mapped onto. Included files come from a map through a
 * callback that calls the reader again with the same result object.
 */
#include "confirm/SwayReplies.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char *const Panel = "Zelcal USB Touchscreen";
// Sway's identifier for the panel: vendor and product in decimal, then the name with its blanks as
// underscores. The mapping cases match input lines against it, so it must agree with the text
// written in them.
const char *const Identifier = "3823:1:Zelcal_USB_Touchscreen";

// GoogleTest takes only letters, digits and underscores in a case's name, so "type:touch on one
// line" becomes "type_touch_on_one_line". Names must also differ within a suite: two descriptions
// that differ in punctuation alone would collide.
std::string Named(const char *what) {
    std::string name;
    // The cast matters for characters beyond ASCII: where char is signed they are negative, and
    // isalnum is undefined for such values.
    for (const char *c = what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// A device's record as swaymsg -r -t get_inputs prints it.
std::string Input(const std::string &identifier, const std::string &name, const std::string &type,
                  const std::string &libinput) {
    // The strings are pasted in as they are, so a caller must already have escaped quotes for
    // JSON, as the case with A"B does. The libinput part is either empty or whole fields ending in
    // a line break.
    return "  {\n    \"identifier\": \"" + identifier + "\",\n    \"name\": \"" + name +
           "\",\n    \"vendor\": 3823,\n    \"product\": 1,\n    \"type\": \"" + type +
           "\",\n    \"libinput\": {\n" + libinput + "    }\n  }";
}

// Another field stands before the matrix, and its numbers are on lines of their own, so the reader
// has to find the key and step over line breaks. The same text serves for other devices too, where
// it must not be taken for the panel's.
const std::string Matrix = "      \"send_events\": \"enabled\",\n"
                           "      \"calibration_matrix\": [\n        1.0779,\n        0.0,\n"
                           "        -0.0421,\n        0.0,\n        1.113,\n        -0.0652\n"
                           "      ]\n";

// The identifier and hasMatrix count only where found is true; the cases without a device fill
// them with "" and false.
struct InputCase {
    const char *what;
    std::string inputs;
    const char *name;
    bool found;
    const char *identifier;
    bool hasMatrix;
};

void PrintTo(const InputCase &c, std::ostream *os) {
    *os << c.what;
}

class SwayInputTest : public testing::TestWithParam<InputCase> {};

// A device has to match both by name and by the type "touch": the pen carries the panel's name and
// comes first, yet is passed over. The search for a matrix ends with the device's own record, so a
// panel without one does not get its neighbour's.
TEST_P(SwayInputTest, FindsThePanelsTouchDevice) {
    const InputCase &c = GetParam();
    SwayTouchInput input;
    ASSERT_EQ(FindSwayTouchInput(c.inputs.c_str(), c.name, input), c.found);
    // Nothing is promised about the fields after a failed search, so they are not looked at.
    if (!c.found)
        return;
    EXPECT_STREQ(input.identifier, c.identifier);
    ASSERT_EQ(input.hasMatrix, c.hasMatrix);
    if (c.hasMatrix) {
        // Compared exactly, without a tolerance: 1.0779 read from the text must be the very double
        // the compiler makes of the same digits.
        EXPECT_EQ(std::vector<double>(input.matrix, input.matrix + 6),
                  (std::vector<double>{1.0779, 0, -0.0421, 0, 1.113, -0.0652}));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(GetInputs, SwayInputTest, testing::Values(
    InputCase{"the panel after a keyboard and before another touch device",
              "[\n" + Input("1:1:AT_Keyboard", "AT Keyboard", "keyboard", "") + ",\n" +
                  Input(Identifier, Panel, "touch", Matrix) + ",\n" +
                  Input("4:4:Other_Touch", "Other Touch", "touch",
                        "      \"calibration_matrix\": [ 2.0, 0.0, 0.0, 0.0, 2.0, 0.0 ]\n") +
                  "\n]",
              Panel, true, Identifier, true},
    InputCase{"the matrix of the next device is not the panel's",
              "[\n" + Input(Identifier, Panel, "touch", "") + ",\n" +
                  Input("4:4:Other_Touch", "Other Touch", "touch", Matrix) + "\n]",
              Panel, true, Identifier, false},
    InputCase{"a pointer of the panel's name is not its touch",
              "[\n" + Input("3823:1:Zelcal_USB_Touchscreen_Pen", Panel, "tablet_tool", Matrix) +
                  ",\n" + Input(Identifier, Panel, "touch", Matrix) + "\n]",
              Panel, true, Identifier, true},
    InputCase{"a name with a quote, escaped",
              "[\n" + Input("1:2:A\\\"B", "A\\\"B", "touch", Matrix) + "\n]",
              "A\"B", true, "1:2:A\"B", true},
    InputCase{"another name alone",
              "[\n" + Input("4:4:Other_Touch", "Other Touch", "touch", Matrix) + "\n]",
              Panel, false, "", false},
    InputCase{"no device", "[\n]", Panel, false, "", false}),
    [](const testing::TestParamInfo<InputCase> &info) { return Named(info.param.what); });
// clang-format on

// An output's record as swaymsg -r -t get_outputs prints it, shortened.
std::string Output(const std::string &name, int x, int y, int width, int height,
                   const std::string &serial) {
    // The record holds several widths and heights: the rect's, zeros in deco_rect and the mode's
    // again in current_mode. Only the rect has the output's place, and the name comes after two
    // nested objects, so the reader must keep track of which object a key belongs to.
    return "  {\n    \"id\": 3,\n    \"type\": \"output\",\n    \"rect\": {\n      \"x\": " +
           std::to_string(x) + ",\n      \"y\": " + std::to_string(y) +
           ",\n      \"width\": " + std::to_string(width) +
           ",\n      \"height\": " + std::to_string(height) +
           "\n    },\n    \"deco_rect\": {\n      \"x\": 0,\n      \"y\": 0,\n      \"width\": "
           "0,\n      \"height\": 0\n    },\n    \"name\": \"" +
           name + "\",\n    \"make\": \"Dell Inc.\",\n    \"model\": \"P2418HT\",\n" +
           "    \"serial\": \"" + serial +
           "\",\n    \"current_mode\": {\n      \"width\": " + std::to_string(width) +
           ",\n      \"height\": " + std::to_string(height) + "\n    }\n  }";
}

TEST(SwayOutputTest, TheOutputAtThePlaceIsNamed) {
    // The second output stands upright to the right of the first: it starts at x = 1920 and is
    // 1080 wide and 1920 high. Its serial is empty.
    const std::string outputs = "[\n" + Output("HDMI-A-1", 0, 0, 1920, 1080, "ABC123") + ",\n" +
                                Output("DP-2", 1920, 0, 1080, 1920, "") + "\n]";
    SwayOutputName output;
    ASSERT_TRUE(FindSwayOutputAt(outputs.c_str(), ScreenArea{1920, 0, 1080, 1920}, output));
    EXPECT_STREQ(output.name, "DP-2");
    // Make, model and serial joined by blanks, with "Unknown" for the empty serial, which is how
    // Sway itself describes such an output.
    EXPECT_STREQ(output.described, "Dell Inc. P2418HT Unknown");
    // The same object is used again, so a successful search must overwrite both texts of the one
    // before.
    ASSERT_TRUE(FindSwayOutputAt(outputs.c_str(), ScreenArea{0, 0, 1920, 1080}, output));
    EXPECT_STREQ(output.name, "HDMI-A-1");
    EXPECT_STREQ(output.described, "Dell Inc. P2418HT ABC123");
    // A place no output has exactly, the mode's size at the origin.
    EXPECT_FALSE(FindSwayOutputAt(outputs.c_str(), ScreenArea{0, 0, 1080, 1920}, output));
    EXPECT_FALSE(FindSwayOutputAt("[\n]", ScreenArea{0, 0, 1920, 1080}, output));
}

// The literal is escaped twice, once for C++ and once for JSON: \\n in the source reaches the
// reader as a backslash and an n, and must come out as a line break. Likewise a\\\\b arrives as
// a\\b and comes out as a\b.
TEST(SwayConfigurationTest, TheReplysTextIsReadWithItsEscapes) {
    char text[256];
    ASSERT_TRUE(SwayConfigurationText(
        "{\n  \"config\": \"# a \\\"kiosk\\\"\\ninput type:touch {\\n\\tmap_to_output "
        "HDMI-A-1\\n}\\nset $x a\\\\b\\n\"\n}",
        text, sizeof text));
    EXPECT_STREQ(text,
                 "# a \"kiosk\"\ninput type:touch {\n\tmap_to_output HDMI-A-1\n}\nset $x a\\b\n");
    EXPECT_FALSE(SwayConfigurationText("{}", text, sizeof text));
    char small[8];
    // The value has 19 characters and the buffer 8 bytes: a text that does not fit is refused, not
    // cut short.
    EXPECT_FALSE(
        SwayConfigurationText("{\"config\": \"far too long for it\"}", small, sizeof small));
}

struct MappingCase {
    const char *what;
    std::string text;
    std::map<std::string, std::string> included; // pattern: the files' text
    const char *mapped;
};

void PrintTo(const MappingCase &c, std::ostream *os) {
    *os << c.what;
}

class SwayMappingTest : public testing::TestWithParam<MappingCase> {};

// What the callback needs, carried through the reader's untyped context pointer. Both pointers are
// borrowed, so what they point to must outlive the reading.
struct Includes {
    const std::map<std::string, std::string> *files;
    SwayMapping *mapping;
};

// Stands in for opening files: the pattern is looked up as written, without expanding its star,
// and one not in the map adds nothing. Reading into the same mapping at the moment the include
// line is met lets the lines before it be overridden and the lines after it win. Passing itself on
// lets an included text include others.
void Included(const char *pattern, void *context) {
    Includes &includes = *static_cast<Includes *>(context);
    const auto found = includes.files->find(pattern);
    if (found != includes.files->end())
        ReadSwayMapping(found->second.c_str(), Identifier, *includes.mapping, Included, context);
}

// The order of the lines decides only between inputs named the same way, where the last one wins.
// Otherwise the device's own identifier goes before type:touch, and type:touch before *, wherever
// they stand. With no mapping the answer is an empty string, not null.
TEST_P(SwayMappingTest, FindsTheOutputSwayMapsThePanelOnto) {
    const MappingCase &c = GetParam();
    // Cleared first, since the reader adds to what it is given, across included texts as well.
    SwayMapping mapping{};
    Includes includes{&c.included, &mapping};
    ReadSwayMapping(c.text.c_str(), Identifier, mapping, Included, &includes);
    EXPECT_STREQ(MappedOutput(mapping), c.mapped);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Configuration, SwayMappingTest, testing::Values(
    MappingCase{"none", "output HDMI-A-1 transform 90\ninput type:keyboard xkb_layout us\n", {}, ""},
    MappingCase{"type:touch on one line", "input type:touch map_to_output HDMI-A-1\n", {},
                "HDMI-A-1"},
    MappingCase{"type:touch in a block",
                "input type:touch {\n    tap enabled\n    map_to_output HDMI-A-1\n}\n", {},
                "HDMI-A-1"},
    MappingCase{"the device's own, quoted, over type:touch written after it",
                "input \"3823:1:Zelcal_USB_Touchscreen\" map_to_output DP-2\n"
                "input type:touch map_to_output HDMI-A-1\n", {}, "DP-2"},
    MappingCase{"type:touch over *, whatever the order",
                "input type:touch map_to_output HDMI-A-1\ninput * map_to_output DP-2\n", {},
                "HDMI-A-1"},
    MappingCase{"* alone", "input * {\n  map_to_output DP-2\n}\n", {}, "DP-2"},
    MappingCase{"the last of the same",
                "input type:touch map_to_output HDMI-A-1\ninput type:touch map_to_output DP-2\n",
                {}, "DP-2"},
    MappingCase{"commented out", "  # input type:touch map_to_output HDMI-A-1\n", {}, ""},
    MappingCase{"another device's",
                "input 1:2:Other_Touch map_to_output HDMI-A-1\ninput type:pointer map_to_output DP-2\n",
                {}, ""},
    MappingCase{"variables",
                "set $touch type:touch\nset $out \"Dell Inc. P2418HT ABC123\"\n"
                "input $touch map_to_output $out\n", {}, "Dell Inc. P2418HT ABC123"},
    MappingCase{"a line continued", "input type:touch \\\n    map_to_output HDMI-A-1\n", {},
                "HDMI-A-1"},
    MappingCase{"a block after the block that closed",
                "input type:keyboard {\n  xkb_layout us\n}\nmap_to_output HDMI-A-1\n", {}, ""},
    MappingCase{"an included file, where it stands",
                "input type:touch map_to_output HDMI-A-1\ninclude /etc/sway/config.d/*\n",
                {{"/etc/sway/config.d/*", "input type:touch map_to_output DP-2\n"}}, "DP-2"},
    MappingCase{"a line after the include wins over it",
                "include /etc/sway/config.d/*\ninput type:touch map_to_output HDMI-A-1\n",
                {{"/etc/sway/config.d/*", "input type:touch map_to_output DP-2\n"}},
                "HDMI-A-1"}),
    [](const testing::TestParamInfo<MappingCase> &info) { return Named(info.param.what); });
// clang-format on

} // namespace
