#pragma once

#include "layout/ScreenArea.h"
#include "text/TextWrap.h"

// What the layout of zelcal's screens knows of a font, at any pixel size:
// the width of `length` bytes of `text`, the height of a line and the part
// of it above the baseline.
struct SizedMeasure {
    int (*width)(const char *text, int length, int pixels, void *context);
    int (*lineHeight)(int pixels, void *context);
    int (*ascent)(int pixels, void *context);
    void *context;
};

// The cue every ending shows at the foot of the area.
extern const char *const CloseCue;

// The smallest size an ending shrinks to where its words do not fit the
// area at the size asked for.
constexpr int SmallestEndingPixels = 8;

enum class LineRole { Title, Reason, Cue };

struct PlacedLine {
    LineRole role;
    int pixels;      // the font's pixel size
    int x, baseline; // where it starts
    int width;       // how wide it is
    char text[WrappedLineSize];
};

constexpr int MostEndingLines = 48;
struct EndingLayout {
    int pixels; // the reason's size; the title's is a quarter larger
    int count;
    PlacedLine lines[MostEndingLines];
};

// The title a quarter larger than `pixels`, then the reason, each wrapped
// to five sixths of the area's width and every line centred on it, the
// two together centred on the area; the cue at its foot. Where they do not
// fit, all of it a size smaller, down to SmallestEndingPixels; where even
// that does not, the reason's last lines are left out.
void LayOutEnding(const ScreenArea &area, int pixels, const char *title, const char *reason,
                  const SizedMeasure &measure, EndingLayout &layout);
