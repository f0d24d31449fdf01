#include <gtest/gtest.h>

#include "drawing/EndingLayout.h"

#include <string>

namespace {

// A font every character of which is half its size wide, its lines a fifth
// taller than its size.
int Width(const char *, int length, int pixels, void *) {
    return length * pixels / 2;
}
int LineHeight(int pixels, void *) {
    return pixels * 6 / 5;
}
int Ascent(int pixels, void *) {
    return pixels;
}
const SizedMeasure Measure{Width, LineHeight, Ascent, nullptr};

const char *const Title = "The touch panel was not calibrated";
const char *const Short = "no touch panel is connected";
const char *const Long =
    "no polkit agent answers to ask for the password (no desktop session): start zelcal from a "
    "terminal, where polkit asks for it; or calibrate Zelcal USB Touchscreen with zelcalpu (its "
    "data file /etc/ZeltDataP) by hand, from a terminal in this session: zelcal-apply zelcalpu; "
    "then as root: sed -i --follow-symlinks 's/ 1$/ 0/' /etc/ZeltDataP; zelcalpu; zelcal-apply "
    "zelcalpu";

struct Laid {
    const char *what;
    ScreenArea area;
    int pixels;
    const char *reason;
    int expectedPixels; // the size it is laid out at
    bool whole;         // every word of the reason shown
};

int Top(const PlacedLine &line) {
    return line.baseline - Ascent(line.pixels, nullptr);
}
int Bottom(const PlacedLine &line) {
    return Top(line) + LineHeight(line.pixels, nullptr);
}

std::string Words(const EndingLayout &layout, LineRole role) {
    std::string words;
    for (int i = 0; i < layout.count; ++i)
        if (layout.lines[i].role == role)
            words += (words.empty() ? "" : " ") + std::string(layout.lines[i].text);
    return words;
}

// Every ending: the title a quarter larger, then the reason, each line
// centred on the area, the two centred on it where there is room, and the
// cue at its foot; all of it inside the area, a size smaller where it does
// not fit, and the reason's last lines left out only where even the
// smallest size does not.
TEST(EndingLayoutTest, CentredOnTheAreaTheCueAtItsFootAndAllOfItInside) {
    // clang-format off
    const Laid cases[] = {
        {"a short reason on a 7-inch panel", {0, 0, 800, 480}, 32, Short, 32, true},
        {"a short reason on a monitor right of another", {1024, 100, 800, 480}, 32, Short, 32, true},
        {"the commands by hand on a 7-inch panel", {0, 0, 800, 480}, 32, Long, 28, true},
        {"the commands by hand on 1024 by 768", {0, 0, 1024, 768}, 32, Long, 32, true},
        {"the commands by hand on a small screen", {0, 0, 320, 240}, 16, Long, 12, true},
        {"the commands by hand on a strip", {0, 0, 800, 60}, 16, Long, 8, false},
    };
    // clang-format on
    for (const Laid &c : cases) {
        EndingLayout layout;
        LayOutEnding(c.area, c.pixels, Title, c.reason, Measure, layout);
        ASSERT_GE(layout.count, 2) << c.what;
        EXPECT_EQ(layout.pixels, c.expectedPixels) << c.what;
        const PlacedLine &cue = layout.lines[layout.count - 1];
        EXPECT_EQ(cue.role, LineRole::Cue) << c.what;
        EXPECT_STREQ(cue.text, "Touch anywhere to close") << c.what;
        EXPECT_EQ(Words(layout, LineRole::Title), Title) << c.what;
        EXPECT_EQ(Words(layout, LineRole::Reason) == c.reason, c.whole)
            << c.what << ": " << Words(layout, LineRole::Reason);
        const int middle = c.area.x + c.area.width / 2;
        int lastBottom = c.area.y;
        for (int i = 0; i < layout.count; ++i) {
            const PlacedLine &line = layout.lines[i];
            EXPECT_EQ(line.pixels, line.role == LineRole::Title ? layout.pixels + layout.pixels / 4
                                                                : layout.pixels)
                << c.what;
            EXPECT_LE(std::abs(2 * line.x + line.width - 2 * middle), 1) << c.what << ": " << i;
            EXPECT_GE(line.x, c.area.x) << c.what << ": " << i;
            EXPECT_LE(line.x + line.width, c.area.x + c.area.width) << c.what << ": " << i;
            EXPECT_GE(Top(line), lastBottom) << c.what << ": " << i;
            lastBottom = Bottom(line);
        }
        EXPECT_LE(Bottom(cue), c.area.y + c.area.height) << c.what;
        // The cue at the foot: half a line from it.
        EXPECT_EQ(Bottom(cue), c.area.y + c.area.height - LineHeight(layout.pixels, nullptr) / 2)
            << c.what;
        // Where there is room, the title and the reason in the middle.
        if (c.whole && c.expectedPixels == c.pixels) {
            const int top = Top(layout.lines[0]), bottom = Bottom(layout.lines[layout.count - 2]);
            EXPECT_LE(std::abs(top + bottom - 2 * (c.area.y + c.area.height / 2)), 2) << c.what;
        }
    }
}

} // namespace
