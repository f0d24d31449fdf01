/*
 * Checks the text WriteUdevRule produces for a panel by writing it to memory and searching it. Usb
 * and Serial build the sample panels; Rule hands one over together with a fixed data file, monitor
 * and output description, and returns what was written and, if asked, whether the writer accepted
 * it. The tests then look for the remark about the compositor, the match keys and the matrix, or
 * for empty output where a value must be refused.
 */
#include "udev/UdevRuleText.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// A panel with every text field filled, so that a test can blank or replace one field and know
// that the difference in the rule comes from it.
KernelPanel Usb() {
    KernelPanel panel{};
    panel.number = 20;
    std::snprintf(panel.node, sizeof panel.node, "/dev/input/event20");
    std::snprintf(panel.name, sizeof panel.name, "eGalax Inc. USB TouchController");
    std::snprintf(panel.vendor, sizeof panel.vendor, "0eef");
    std::snprintf(panel.product, sizeof panel.product, "0001");
    std::snprintf(panel.uniq, sizeof panel.uniq, "ZC0001");
    std::snprintf(panel.phys, sizeof panel.phys, "usb-0000:00:14.0-2/input0");
    panel.touchscreen = true;
    return panel;
}

// Starts from Usb and changes only what identifies the panel: zero ids and no uniq. The phys it
// inherits stays, but shows up in a rule only when byPort is set.
KernelPanel Serial() {
    KernelPanel panel = Usb();
    std::snprintf(panel.name, sizeof panel.name, "Zelcal Serial Touchscreen");
    std::snprintf(panel.vendor, sizeof panel.vendor, "0000");
    std::snprintf(panel.product, sizeof panel.product, "0000");
    panel.uniq[0] = '\0';
    return panel;
}

// Three rows of three. Only the first two rows reach the rule, as the six numbers the tests
// expect; the last row, 0 0 1, is not written.
const TransformationMatrix Calibration{
    {1.0677789, 0, -0.0427528694, 0, 1.11304343, -0.0793478265, 0, 0, 1}};

// Returns all that WriteUdevRule wrote, which is "" when it wrote nothing. The defaults give an
// accepted rule for sway that does not match on the port, so each test names only what it varies.
std::string Rule(const KernelPanel &panel, bool *written = nullptr, bool byPort = false,
                 const TransformationMatrix &matrix = Calibration,
                 Compositor compositor = Compositor::Sway) {
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    // Holds a pointer to the caller's panel, not a copy. A temporary such as Rule(Usb()) is fine
    // because it lives until the call is over.
    const UdevRuleFor ruleFor{&panel,
                              "/etc/ZeltDataP (41 1000 73 993 1)",
                              "monitor XWAYLAND1, 800x600+1024+0 of a 1824x768 screen, rotation "
                              "normal",
                              {1024, 0, 800, 600},
                              byPort,
                              compositor};
    bool wrote = WriteUdevRule(out, ruleFor, matrix);
    // open_memstream brings `text` and `size` up to date only on a flush or close, so the stream
    // is closed before either is read. The buffer stays allocated after that and has to be freed
    // here.
    std::fclose(out);
    std::string rule(text, size);
    std::free(text);
    // Assigned on each call that passes a pointer, so a caller may reuse one variable without
    // seeing an earlier result.
    if (written)
        *written = wrote;
    return rule;
}

// The rule says which compositor it is for, and whether its matrix carries
// the output's turn or leaves it to the compositor.
TEST(UdevRuleTextTest, SaysWhoseTurnItCarries) {
    const struct {
        Compositor compositor;
        const char *said;
    } cases[] = {
        {Compositor::Sway, "# libinput takes it whenever the panel is added. For sway, which maps "
                           "the\n# panel onto its output and turns the touches with it: the "
                           "matrix leaves the turn to it.\n"},
        {Compositor::KWin, "For kwin, which maps the\n# panel onto its output and turns"},
        {Compositor::Cage, "# libinput takes it whenever the panel is added. For cage, which "
                           "leaves the\n# touches as libinput gives them: the matrix carries the "
                           "output's turn.\n"},
        {Compositor::Labwc, "For labwc, which leaves the\n# touches as libinput gives them"},
        {Compositor::Unknown, "# libinput takes it whenever the panel is added. For a compositor "
                              "not told apart,\n# taken to map the panel onto its output and "
                              "turn the touches with it, as\n# GNOME and KDE do (zelcal-apply "
                              "--udev --compositor NAME tells another).\n"},
    };
    for (const auto &c : cases) {
        // Panel and matrix are the same for every compositor, so only the remark is under test.
        // The expected pieces include the line breaks and the leading "# ", which pins where the
        // comment wraps as well as its words.
        const std::string rule = Rule(Usb(), nullptr, false, Calibration, c.compositor);
        EXPECT_NE(rule.find(c.said), std::string::npos) << rule;
    }
}

// The rule matches the panel's kernel device on what stays the same from
// plug to plug, and gives libinput the matrix; a serial panel by its name
// alone.
TEST(UdevRuleTextTest, MatchesThePanelOnWhatStaysTheSame) {
    const std::string usb = Rule(Usb());
    // The newline at each end makes this one whole line of the rule: a further key between uniq
    // and the matrix, or anything after the closing quote, would fail the search.
    EXPECT_NE(
        usb.find("\nACTION!=\"remove\", SUBSYSTEM==\"input\", KERNEL==\"event*\", "
                 "ATTRS{name}==\"eGalax Inc. USB TouchController\", ATTRS{id/vendor}==\"0eef\", "
                 "ATTRS{id/product}==\"0001\", ATTRS{uniq}==\"ZC0001\", "
                 "ENV{LIBINPUT_CALIBRATION_MATRIX}=\"1.0677789 0 -0.0427528694 0 1.11304343 "
                 "-0.0793478265\"\n"),
        std::string::npos)
        << usb;
    // rfind with position 0 can match only at the very start, so this asks that the rule begin
    // with the remark naming the data file.
    EXPECT_EQ(usb.rfind("# Touch-panel calibration from /etc/ZeltDataP (41 1000 73 993 1), ", 0),
              0u)
        << usb;
    // Where the compositor's output lies, whatever it calls it.
    EXPECT_NE(usb.find("# Made for monitor XWAYLAND1, 800x600+1024+0 of a 1824x768 screen, "
                       "rotation normal:\n# the compositor's output at 1024,0, 800x600 in its "
                       "layout"),
              std::string::npos)
        << usb;
    // Beside an identical panel, where it is plugged in too.
    EXPECT_NE(Rule(Usb(), nullptr, true)
                  .find("ATTRS{uniq}==\"ZC0001\", ATTRS{phys}==\"usb-0000:00:14.0-2/input0\", "
                        "ENV{LIBINPUT_CALIBRATION_MATRIX}="),
              std::string::npos);
    // Without byPort the port is left out, so the rule still matches once the panel is plugged in
    // elsewhere.
    EXPECT_EQ(usb.find("ATTRS{phys}"), std::string::npos);
    // The numbers as libinput reads them, never with an exponent.
    EXPECT_NE(Rule(Usb(), nullptr, false, {{0.0512, 0, -0.00005, 0, 0.0512, -0.00005, 0, 0, 1}})
                  .find("ENV{LIBINPUT_CALIBRATION_MATRIX}=\"0.0512 0 -0.00005 0 0.0512 "
                        "-0.00005\"\n"),
              std::string::npos);
    // The expected text runs straight from the name to the matrix, so a vendor, product or uniq
    // key in between would fail it.
    const std::string serial = Rule(Serial());
    EXPECT_NE(serial.find("ATTRS{name}==\"Zelcal Serial Touchscreen\", "
                          "ENV{LIBINPUT_CALIBRATION_MATRIX}="),
              std::string::npos)
        << serial;
}

// A name, serial or place that udev would read as more than a value is
// refused, and nothing is written; so is a matrix libinput would not read.
TEST(UdevRuleTextTest, TextThatIsMoreThanAValueIsRefused) {
    // clang-format off
    const struct {
        const char *name;
        const char *uniq;
        // Whether the rule is to be written. Just the last row stands: tabs, brackets, single
        // quotes, a colon and UTF-8 are plain text in a value.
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
        {"Delete\x7f", "", false},
        {"Plain Touch", "serial*", false},
        {"", "", false},
        {"Tab\tand (brackets) and 'quotes' and UTF-8 \xc3\xa9", "SN-0001:A", true},
    };
    // clang-format on
    bool written = true;
    // phys matters only when the rule has to match on the port, so byPort is passed as true below;
    // with no place to name, the whole rule is refused rather than written without that key.
    KernelPanel noPlace = Usb();
    noPlace.phys[0] = '\0';
    EXPECT_EQ(Rule(noPlace, &written, true), "");
    EXPECT_FALSE(written);
    // The panel is one the other tests see accepted, so it is the 1e12 in the matrix that is
    // refused.
    EXPECT_EQ(Rule(Usb(), &written, false, {{1e12, 0, 0, 0, 1, 0, 0, 0, 1}}), "");
    EXPECT_FALSE(written);
    for (const auto &c : cases) {
        // A fresh panel for each row, so nothing carries over from the row before.
        KernelPanel panel = Usb();
        // Copied through "%s" because a name such as "Subst%k" would otherwise be read as a format
        // itself.
        std::snprintf(panel.name, sizeof panel.name, "%s", c.name);
        std::snprintf(panel.uniq, sizeof panel.uniq, "%s", c.uniq);
        bool written = false;
        const std::string text = Rule(panel, &written);
        EXPECT_EQ(written, c.stands) << c.name << " " << c.uniq;
        if (!c.stands) {
            // Being refused is not enough: not even the opening comment may have been written by
            // then.
            EXPECT_EQ(text, "") << c.name;
        }
    }
}

} // namespace
