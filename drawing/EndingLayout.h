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

// The cue every ending shows at the foot of the area, and the one it shows
// where it offers to try again.
extern const char *const CloseCue;
extern const char *const CloseElsewhereCue;

// The smallest size an ending shrinks to where its words do not fit the
// area at the size asked for.
constexpr int SmallestEndingPixels = 8;

enum class LineRole { Title, Reason, Advice, Again, Cue };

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
    // Where a touch tries again, where the ending offers it: the box
    // around its words; none where `againWidth` is 0.
    int againX, againY, againWidth, againHeight;
};

// What an ending says: its title, what happened, what to do next ("" for
// nothing), and the words of a place to touch to try again (nullptr where
// it offers none).
struct EndingWords {
    const char *title;
    const char *reason;
    const char *advice;
    const char *again;
};

// The title a quarter larger than `pixels`, then the reason, then the
// advice, each wrapped to five sixths of the area's width and every line
// centred on it, then the place to try again in a box, all of it centred on
// the area; the cue at its foot. Where they do not fit, all of it a size
// smaller, down to SmallestEndingPixels; where even that does not, the
// reason's last lines are left out.
void LayOutEnding(const ScreenArea &area, int pixels, const EndingWords &words,
                  const SizedMeasure &measure, EndingLayout &layout);
