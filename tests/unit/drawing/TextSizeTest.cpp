/*
 * Checks the text size chosen for an area on a monitor against a table of screens, from ordinary
 * panels to ones whose millimetres are missing, contradictory or only a shape.
 */
#include <gtest/gtest.h>

#include "drawing/TextSize.h"

namespace {

struct Sized {
    const char *what;
    ScreenArea area;
    // Pixels across and down, then millimetres across and down. The density comes from here, but
    // the limit of a tenth comes from the area's height, so the two may differ.
    MonitorSize monitor;
    // For 1920 pixels on 531 mm, 6 * 1920 / 531 = 21.7 gives 22. The tenth outranks the floor of
    // 16: an area 100 high gets 10. Even one pixel of height still gives 1.
    int pixels;
};

// The font's size from the monitor's millimetres: 6 mm at its density,
// within a floor and a ceiling; the area's height alone where the
// millimetres tell nothing true.
TEST(TextSizeTest, SixMillimetresWithinAFloorAndACeiling) {
    // clang-format off
    const Sized cases[] = {
        {"a 7-inch panel, 800 by 480 on 154 by 86 mm", {0, 0, 800, 480}, {800, 480, 154, 86}, 32},
        {"a 24-inch monitor, 1920 by 1080 on 531 by 299 mm", {0, 0, 1920, 1080}, {1920, 1080, 531, 299}, 22},
        {"a 10-inch panel beside another monitor", {1920, 0, 1280, 800}, {1280, 800, 217, 136}, 35},
        {"no millimetres: a 24th of 768", {0, 0, 1024, 768}, {1024, 768, 0, 0}, 32},
        {"no millimetres: a 24th of 480", {0, 0, 800, 480}, {800, 480, 0, 0}, 20},
        {"millimetres one way only", {0, 0, 1024, 768}, {1024, 768, 300, 0}, 32},
        {"its shape for its size, 16 by 9", {0, 0, 1920, 1080}, {1920, 1080, 16, 9}, 45},
        {"millimetres that do not agree both ways", {0, 0, 1024, 768}, {1024, 768, 100, 300}, 32},
        {"a screen of few pixels, no millimetres: the floor", {0, 0, 320, 240}, {320, 240, 0, 0}, 16},
        {"a huge coarse monitor: the floor", {0, 0, 1280, 720}, {1280, 720, 1600, 900}, 16},
        {"a small fine panel: a tenth of its height", {0, 0, 480, 272}, {480, 272, 95, 54}, 27},
        {"an area smaller than its monitor: a tenth of the area", {0, 0, 400, 300}, {800, 480, 154, 86}, 30},
        {"an area too low for the floor: a tenth still", {0, 0, 800, 100}, {800, 480, 154, 86}, 10},
        {"a 1 by 1 area", {0, 0, 1, 1}, {1, 1, 0, 0}, 1},
    };
    // clang-format on
    for (const Sized &c : cases)
        EXPECT_EQ(ReadableTextPixels(c.area, c.monitor), c.pixels) << c.what;
}

} // namespace
