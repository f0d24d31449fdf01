/*
 * Checks which input device is picked as the touch panel, and how the possible ones are listed for
 * the user. Each row gives a device list and an optional name or id; ChooseDevice must answer with
 * a kind and positions in that list, and ListCandidates with text naming the enabled panels. The
 * devices are shared constants whose ids and names overlap on purpose, so that a request can match
 * one device by id and another by name.
 */
#include "input/DeviceChoice.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Case {
    const char *what;
    std::vector<InputDevice> devices;
    // Null when the user asked for no device; otherwise compared both as a name and, if it
    // consists of digits, as an id.
    const char *wanted;
    DeviceChoice::Kind kind;
    // A position in devices, not a device id, and -1 where no single device is meant. Refusals
    // such as NotAPanel, Disabled and Floating still carry it, to tell which device was refused.
    int index;
    // Holds the enabled panels whatever was asked for: a disabled or floating one is left out even
    // when it is the device named in wanted.
    std::string candidates;
    // The second match when a request is ambiguous. Asking for "7" finds PanelB by id at position
    // 2 and NamedSeven by name at position 3; the other rows keep -1.
    int other = -1;
};

const InputDevice Master{2, "Virtual core pointer", InputDevice::NoPanel, 0, 0, 0, 0};
const InputDevice Xtest{4, "Virtual core XTEST pointer", InputDevice::NoPanel, 0, 0, 0, 0};
const InputDevice PanelA{6, "Panel A", InputDevice::Panel, 0, 1023, 0, 1023};
const InputDevice PanelB{7, "Panel B", InputDevice::Panel, 0, 1023, 0, 1023};
const InputDevice Mouse{8, "Mouse", InputDevice::NoPanel, 0, 0, 0, 0};
// Shares its name with PanelA under another id, so that name alone cannot decide.
const InputDevice Twin{9, "Panel A", InputDevice::Panel, 0, 1023, 0, 1023};
// Disabled and floating panels are reported by their own kind if asked for or if they are the sole
// panel; two of them together without a request give NoneFound.
const InputDevice Off{10, "Panel Off", InputDevice::Disabled, 0, 1023, 0, 1023};
const InputDevice Adrift{11, "Panel Adrift", InputDevice::Floating, 0, 1023, 0, 1023};
const InputDevice NamedSeven{12, "7", InputDevice::Panel, 0, 1023, 0, 1023};
// Carries the id of PanelA, so the two must not stand in one row. Its name equals its id, which
// counts as one match and not as a conflict.
const InputDevice NamedSix{6, "6", InputDevice::Panel, 0, 1023, 0, 1023};
// Has id 3 so that reading just the leading digit of "3M MicroTouch" would wrongly pick it.
const InputDevice Keyboard{3, "Virtual core keyboard", InputDevice::NoPanel, 0, 0, 0, 0};
const InputDevice MicroTouch{14, "3M MicroTouch", InputDevice::Panel, 0, 1023, 0, 1023};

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
        // Digits that only begin a name are no id.
        {"digits, then more", {Master, PanelA}, "6x", DeviceChoice::NoSuchDevice, -1, "'Panel A' (id 6)"},
        {"a name that begins with an id", {Master, Keyboard, MicroTouch}, "3M MicroTouch", DeviceChoice::Chosen, 2, "'3M MicroTouch' (id 14)"},
        {"not a panel", {Master, Xtest, PanelA}, "4", DeviceChoice::NotAPanel, 1, "'Panel A' (id 6)"},
        {"two of the name asked for", {Master, PanelA, PanelB, Twin}, "Panel A", DeviceChoice::Several, -1, "'Panel A' (id 6), 'Panel A' (id 9)"},
        // 2^32 + 6 would wrap round to id 6 through a plain conversion.
        {"a number too big for an id", {Master, PanelA, PanelB}, "4294967302", DeviceChoice::NoSuchDevice, -1, "'Panel A' (id 6), 'Panel B' (id 7)"},
        {"a number too big for an id, as a name", {Master, PanelA, {13, "4294967302", InputDevice::Panel, 0, 1023, 0, 1023}}, "4294967302", DeviceChoice::Chosen, 2, "'Panel A' (id 6), '4294967302' (id 13)"},
        {"the id of one, the name of another", {Master, PanelA, PanelB, NamedSeven}, "7", DeviceChoice::IdAndName, 2, "'Panel A' (id 6), 'Panel B' (id 7), '7' (id 12)", 3},
        {"the id and the name of the same", {Master, NamedSix, PanelB}, "6", DeviceChoice::Chosen, 1, "'6' (id 6), 'Panel B' (id 7)"},
        {"a name of digits no id has", {Master, PanelA, NamedSeven}, "7", DeviceChoice::Chosen, 2, "'Panel A' (id 6), '7' (id 12)"},
        {"asked for, disabled", {Master, PanelA, Off}, "Panel Off", DeviceChoice::Disabled, 2, "'Panel A' (id 6)"},
        {"asked for, floating", {Master, PanelA, Adrift}, "11", DeviceChoice::Floating, 2, "'Panel A' (id 6)"},
        {"the only panel, disabled", {Master, Xtest, Off}, nullptr, DeviceChoice::Disabled, 2, "none"},
        {"the only panel, floating", {Master, Adrift, Mouse}, nullptr, DeviceChoice::Floating, 1, "none"},
        {"an enabled panel beside a disabled one", {Master, Off, PanelB}, nullptr, DeviceChoice::Chosen, 2, "'Panel B' (id 7)"},
        {"two panels, neither usable", {Master, Off, Adrift}, nullptr, DeviceChoice::NoneFound, -1, "none"},
    };
    // clang-format on
    for (const Case &c : cases) {
        DeviceChoice choice = ChooseDevice(c.devices.data(), int(c.devices.size()), c.wanted);
        EXPECT_EQ(choice.kind, c.kind) << c.what;
        EXPECT_EQ(choice.index, c.index) << c.what;
        EXPECT_EQ(choice.other, c.other) << c.what;
        char text[256];
        ListCandidates(c.devices.data(), int(c.devices.size()), c.wanted, text, sizeof text);
        // Compares contents, since one side is a std::string.
        EXPECT_EQ(text, c.candidates) << c.what;
    }
}

// Device names come from outside and may hold control characters that a terminal would act on, so
// the list has to show them as visible escapes.
TEST(DeviceChoiceTest, CandidatesAreListedPrintably) {
    // A hex escape runs on for as long as hex digits follow; here the bracket and the space end
    // the two.
    const std::vector<InputDevice> devices = {
        {6, "Evil\x1b]0;owned\x07 panel", InputDevice::Panel, 0, 1023, 0, 1023}};
    char text[256];
    ListCandidates(devices.data(), 1, nullptr, text, sizeof text);
    // The doubled backslash expects four visible characters, \x1b, in place of one control byte.
    // Wrapping text in std::string avoids comparing two pointers.
    EXPECT_EQ(std::string(text), "'Evil\\x1b]0;owned\\x07 panel' (id 6)");
}

} // namespace
