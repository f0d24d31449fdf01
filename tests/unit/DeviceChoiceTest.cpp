/*
 * Checks ChooseDevice and ListCandidates against a table of device lists, each with an optional
 * request by name or id. Both functions get the same list and request, so a row fixes the kind of
 * outcome, the position chosen and the text naming the candidates.
 */
#include "apply/DeviceChoice.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// `index` is a position in `devices`, not the device's id, and -1 where no single device is meant;
// `wanted` is null where nothing was asked for.
struct Case {
    const char *what;
    std::vector<InputDevice> devices;
    const char *wanted;
    DeviceChoice::Kind kind;
    int index;
    std::string candidates;
};

const InputDevice Master{2, "Virtual core pointer", false};
const InputDevice Xtest{4, "Virtual core XTEST pointer", false};
const InputDevice PanelA{6, "Panel A", true};
const InputDevice PanelB{7, "Panel B", true};
const InputDevice Mouse{8, "Mouse", false};
// Shares its name with PanelA but not its id, so asking for "Panel A" is ambiguous.
const InputDevice Twin{9, "Panel A", true};

TEST(DeviceChoiceTest, ThePanelIsTheOnlyAbsolutePointerOrTheOneAskedFor) {
    // clang-format off
    const Case cases[] = {
        {"the only one", {Master, Xtest, PanelA, Mouse}, nullptr, DeviceChoice::Chosen, 2, "'Panel A' (id 6)"},
        {"none", {Master, Xtest, Mouse}, nullptr, DeviceChoice::NoneFound, -1, "none"},
        {"two", {Master, PanelA, PanelB}, nullptr, DeviceChoice::Several, -1, "'Panel A' (id 6), 'Panel B' (id 7)"},
        {"by name", {Master, PanelA, PanelB}, "Panel B", DeviceChoice::Chosen, 2, "'Panel A' (id 6), 'Panel B' (id 7)"},
        {"by id", {Master, PanelA, PanelB}, "6", DeviceChoice::Chosen, 1, "'Panel A' (id 6), 'Panel B' (id 7)"},
        {"no such name", {Master, PanelA}, "Panel C", DeviceChoice::NoSuchDevice, -1, "'Panel A' (id 6)"},
        {"no such id", {Master, PanelA}, "66", DeviceChoice::NoSuchDevice, -1, "'Panel A' (id 6)"},
        {"not a panel", {Master, Xtest, PanelA}, "4", DeviceChoice::NotAbsolutePointer, 1, "'Panel A' (id 6)"},
        {"two of the name asked for", {Master, PanelA, PanelB, Twin}, "Panel A", DeviceChoice::Several, -1, "'Panel A' (id 6), 'Panel A' (id 9)"},
    };
    // clang-format on
    for (const Case &c : cases) {
        // For "by id", the request "6" matches PanelA, second in its list, so index 1 is expected.
        // "not a panel" also expects 1: the device was found, though refused.
        DeviceChoice choice = ChooseDevice(c.devices.data(), int(c.devices.size()), c.wanted);
        EXPECT_EQ(choice.kind, c.kind) << c.what;
        EXPECT_EQ(choice.index, c.index) << c.what;
        char text[256];
        ListCandidates(c.devices.data(), int(c.devices.size()), c.wanted, text, sizeof text);
        EXPECT_EQ(text, c.candidates) << c.what;
    }
}

} // namespace
