/*
 * Checks which panel ChooseKernelPanel picks from a list of kernel devices, and how
 * ListKernelCandidates words the list for the user. Device makes panels that share one vendor and
 * product, so name, serial, port and event number are all that tell them apart. Each table row
 * puts some of them in a list, with or without a wanted name, and both functions are run on that
 * same list and name. A row fixes the kind of answer, the index, whether the port must be matched,
 * and the text.
 */
#include "udev/KernelPanelChoice.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Starts from a zeroed panel, so cut stays false unless a caller sets it. The node is made from
// the number: 20 gives /dev/input/event20, which lets a row ask for the same panel by node, by
// "event20" or by "20".
KernelPanel Device(int number, const char *name, bool touchscreen, const char *phys,
                   const char *uniq = "") {
    KernelPanel panel{};
    panel.number = number;
    std::snprintf(panel.node, sizeof panel.node, "/dev/input/event%d", number);
    std::snprintf(panel.name, sizeof panel.name, "%s", name);
    std::snprintf(panel.vendor, sizeof panel.vendor, "0eef");
    std::snprintf(panel.product, sizeof panel.product, "0001");
    std::snprintf(panel.uniq, sizeof panel.uniq, "%s", uniq);
    std::snprintf(panel.phys, sizeof panel.phys, "%s", phys);
    panel.touchscreen = touchscreen;
    return panel;
}

const KernelPanel Touch = Device(20, "Zelcal Touch", true, "usb-1/input0");
const KernelPanel Tablet = Device(21, "Zelcal Pen", false, "usb-2/input0");
// TwinA and TwinB differ in port and event number alone, so a rule needs the port to tell them
// apart.
const KernelPanel TwinA = Device(22, "Kiosk Touch", true, "usb-3/input0");
const KernelPanel TwinB = Device(23, "Kiosk Touch", true, "usb-4/input0");
// Same port as TwinA as well, which leaves nothing lasting to match on; the event number is no
// help, as it is not a fixed property of the panel.
const KernelPanel TwinOnSamePort = Device(24, "Kiosk Touch", true, "usb-3/input0");
// The serial tells this one from TwinA, so the port is not needed.
const KernelPanel OtherSerial = Device(25, "Kiosk Touch", true, "usb-5/input0", "SN2");
// Its name is the event number of Tablet, so asking for "21" fits two devices and must not settle
// on either.
const KernelPanel Named21 = Device(26, "21", true, "usb-6/input0");
// Stands for a panel whose name did not fit when read; the flag alone makes the difference here,
// since "Long" itself is short.
KernelPanel CutName() {
    KernelPanel panel = Device(27, "Long", true, "usb-7/input0");
    panel.cut = true;
    return panel;
}

struct Case {
    const char *what;
    std::vector<KernelPanel> devices;
    // Null when no panel is asked for, which leaves the choice to the rule of the only touchscreen
    // or the only other pointer.
    const char *wanted;
    KernelPanelChoice::Kind kind;
    // Position in devices, not the event number, or -1 where no single panel was found. Indistinct
    // and Cut keep the index of the panel they are about, so an index of 0 or more does not by
    // itself mean Chosen.
    int index;
    // True when another panel in the list has the same name and serial as the one picked: TwinA
    // beside TwinB gives true, TwinA beside OtherSerial false.
    bool byPort;
    std::string candidates;
};

// The panel is the only touchscreen, else the only other absolute pointer,
// or the one named by its node, its number or a name no other has; beside a
// panel identical but for its port, the rule matches the port too.
TEST(KernelPanelChoiceTest, TheOnlyTouchscreenOrTheOneNamed) {
    // clang-format off
    const Case cases[] = {
        {"a touchscreen alone", {Touch}, nullptr, KernelPanelChoice::Chosen, 0, false, "'Zelcal Touch' (/dev/input/event20)"},
        {"a tablet alone", {Tablet}, nullptr, KernelPanelChoice::Chosen, 0, false, "'Zelcal Pen' (/dev/input/event21)"},
        {"a tablet beside a touchscreen, after it", {Touch, Tablet}, nullptr, KernelPanelChoice::Chosen, 0, false, "'Zelcal Touch' (/dev/input/event20)"},
        {"a tablet beside a touchscreen, before it", {Tablet, Touch}, nullptr, KernelPanelChoice::Chosen, 1, false, "'Zelcal Touch' (/dev/input/event20)"},
        {"nothing", {}, nullptr, KernelPanelChoice::NoneFound, -1, false, "none"},
        {"two touchscreens", {Touch, TwinA}, nullptr, KernelPanelChoice::Several, -1, false, "'Zelcal Touch' (/dev/input/event20), 'Kiosk Touch' (/dev/input/event22)"},
        {"the tablet asked for by name", {Touch, Tablet}, "Zelcal Pen", KernelPanelChoice::Chosen, 1, false, "'Zelcal Touch' (/dev/input/event20)"},
        {"by node", {Touch, TwinA, TwinB}, "/dev/input/event23", KernelPanelChoice::Chosen, 2, true, "'Zelcal Touch' (/dev/input/event20), 'Kiosk Touch' (/dev/input/event22), 'Kiosk Touch' (/dev/input/event23)"},
        {"by node's name", {TwinA, TwinB}, "event22", KernelPanelChoice::Chosen, 0, true, "'Kiosk Touch' (/dev/input/event22), 'Kiosk Touch' (/dev/input/event23)"},
        {"by event number, two touchscreens", {Touch, TwinA}, "22", KernelPanelChoice::Chosen, 1, false, "'Zelcal Touch' (/dev/input/event20), 'Kiosk Touch' (/dev/input/event22)"},
        {"a name two have", {TwinA, TwinB}, "Kiosk Touch", KernelPanelChoice::Several, -1, false, "'Kiosk Touch' (/dev/input/event22), 'Kiosk Touch' (/dev/input/event23)"},
        {"no such node", {Touch}, "/dev/input/event9", KernelPanelChoice::NoSuchDevice, -1, false, "'Zelcal Touch' (/dev/input/event20)"},
        {"a node elsewhere", {Touch}, "/dev/event20", KernelPanelChoice::NoSuchDevice, -1, false, "'Zelcal Touch' (/dev/input/event20)"},
        {"the number of one, the name of another", {Touch, Tablet, Named21}, "21", KernelPanelChoice::Several, -1, false, "'Zelcal Touch' (/dev/input/event20), '21' (/dev/input/event26)"},
        {"twins on one port", {TwinA, TwinOnSamePort}, "event22", KernelPanelChoice::Indistinct, 0, true, "'Kiosk Touch' (/dev/input/event22), 'Kiosk Touch' (/dev/input/event24)"},
        {"the same name, another serial", {TwinA, OtherSerial}, "event22", KernelPanelChoice::Chosen, 0, false, "'Kiosk Touch' (/dev/input/event22), 'Kiosk Touch' (/dev/input/event25)"},
        {"a name read cut short", {CutName()}, nullptr, KernelPanelChoice::Cut, 0, false, "'Long' (/dev/input/event27)"},
    };
    // clang-format on
    for (const Case &c : cases) {
        // The list borrows the row's vector, which outlives both calls. The cast is needed because
        // KernelPanels takes a pointer to non-const panels; the "nothing" row passes a count of 0.
        const KernelPanels list{const_cast<KernelPanel *>(c.devices.data()),
                                static_cast<int>(c.devices.size())};
        const KernelPanelChoice choice = ChooseKernelPanel(list, c.wanted);
        EXPECT_EQ(choice.kind, c.kind) << c.what;
        EXPECT_EQ(choice.index, c.index) << c.what;
        EXPECT_EQ(choice.byPort, c.byPort) << c.what;
        char text[512];
        // Touchscreens keep a tablet out of the text even when the tablet is the one asked for and
        // chosen; alone, the tablet is listed. An empty list reads "none".
        ListKernelCandidates(list, c.wanted, text, sizeof text);
        EXPECT_EQ(text, c.candidates) << c.what;
    }
}

} // namespace
