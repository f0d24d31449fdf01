#include "udev/UdevRuleText.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

KernelPanel Usb() {
    KernelPanel panel{};
    panel.number = 20;
    std::snprintf(panel.node, sizeof panel.node, "/dev/input/event20");
    std::snprintf(panel.name, sizeof panel.name, "eGalax Inc. USB TouchController");
    std::snprintf(panel.vendor, sizeof panel.vendor, "0eef");
    std::snprintf(panel.product, sizeof panel.product, "0001");
    std::snprintf(panel.uniq, sizeof panel.uniq, "ZC0001");
    panel.touchscreen = true;
    return panel;
}

KernelPanel Serial() {
    KernelPanel panel = Usb();
    std::snprintf(panel.name, sizeof panel.name, "Zelcal Serial Touchscreen");
    std::snprintf(panel.vendor, sizeof panel.vendor, "0000");
    std::snprintf(panel.product, sizeof panel.product, "0000");
    panel.uniq[0] = '\0';
    return panel;
}

const TransformationMatrix Calibration{
    {1.0677789, 0, -0.0427528694, 0, 1.11304343, -0.0793478265, 0, 0, 1}};

std::string Rule(const KernelPanel &panel, bool *written = nullptr) {
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    bool wrote = WriteUdevRule(out, panel, "/etc/ZeltDataP (41 1000 73 993 1)",
                               "monitor XWAYLAND0, rotation normal", Calibration);
    std::fclose(out);
    std::string rule(text, size);
    std::free(text);
    if (written)
        *written = wrote;
    return rule;
}

// The rule matches the panel's kernel device on what stays the same from
// plug to plug, and gives libinput the matrix; a serial panel by its name
// alone.
TEST(UdevRuleTextTest, MatchesThePanelOnWhatStaysTheSame) {
    const std::string usb = Rule(Usb());
    EXPECT_NE(
        usb.find("\nACTION!=\"remove\", SUBSYSTEM==\"input\", KERNEL==\"event*\", "
                 "ATTRS{name}==\"eGalax Inc. USB TouchController\", ATTRS{id/vendor}==\"0eef\", "
                 "ATTRS{id/product}==\"0001\", ATTRS{uniq}==\"ZC0001\", "
                 "ENV{LIBINPUT_CALIBRATION_MATRIX}=\"1.0677789 0 -0.0427528694 0 1.11304343 "
                 "-0.0793478265\"\n"),
        std::string::npos)
        << usb;
    EXPECT_EQ(usb.rfind("# Touch-panel calibration from /etc/ZeltDataP (41 1000 73 993 1), ", 0),
              0u)
        << usb;
    const std::string serial = Rule(Serial());
    EXPECT_NE(serial.find("ATTRS{name}==\"Zelcal Serial Touchscreen\", "
                          "ENV{LIBINPUT_CALIBRATION_MATRIX}="),
              std::string::npos)
        << serial;
}

// A name or serial that udev would read as more than a value is refused,
// and nothing is written.
TEST(UdevRuleTextTest, TextThatIsMoreThanAValueIsRefused) {
    // clang-format off
    const struct {
        const char *name;
        const char *uniq;
        bool stands;
    } cases[] = {
        {"Plain Touch 10.1\"", "", false},
        {"Back\\slash", "", false},
        {"Any*", "", false},
        {"One?", "", false},
        {"Set[ab]", "", false},
        {"Either|Or", "", false},
        {"Subst%k", "", false},
        {"Dollar$name", "", false},
        {"Line\nbreak", "", false},
        {"Escape\x1b]0;x\x07", "", false},
        {"Plain Touch", "serial*", false},
        {"", "", false},
        {"Tab\tand (brackets) and 'quotes' and UTF-8 \xc3\xa9", "SN-0001:A", true},
    };
    // clang-format on
    for (const auto &c : cases) {
        KernelPanel panel = Usb();
        std::snprintf(panel.name, sizeof panel.name, "%s", c.name);
        std::snprintf(panel.uniq, sizeof panel.uniq, "%s", c.uniq);
        bool written = false;
        const std::string text = Rule(panel, &written);
        EXPECT_EQ(written, c.stands) << c.name << " " << c.uniq;
        if (!c.stands) {
            EXPECT_EQ(text, "") << c.name;
        }
    }
}

} // namespace
