#include "EndingLayout.h"

#include <cstring>

const char *const CloseCue = "Touch anywhere to close";

namespace {

struct AtSize {
    const SizedMeasure *measure;
    int pixels;
};

int WidthAtSize(const char *text, int length, void *font) {
    const auto *at = static_cast<const AtSize *>(font);
    return at->measure->width(text, length, at->pixels, at->measure->context);
}

int TitlePixels(int pixels) {
    return pixels + pixels / 4;
}

// The lines of `text` at `pixels`, appended to `layout`, not yet placed.
void AddLines(const ScreenArea &area, const char *text, LineRole role, int pixels, int most,
              const SizedMeasure &measure, EndingLayout &layout) {
    AtSize at{&measure, pixels};
    char lines[MostEndingLines][WrappedLineSize];
    const int count = WrapText(text, area.width * 5 / 6, WidthAtSize, &at, lines, most);
    for (int i = 0; i < count; ++i) {
        PlacedLine &line = layout.lines[layout.count++];
        line.role = role;
        line.pixels = pixels;
        std::memcpy(line.text, lines[i], sizeof line.text);
        line.width = measure.width(line.text, static_cast<int>(std::strlen(line.text)), pixels,
                                   measure.context);
        line.x = area.x + (area.width - line.width) / 2;
    }
}

// Places the lines laid out at `pixels` from the top down, the cue at the
// foot; false where they do not fit the area, down or across.
bool Place(const ScreenArea &area, const SizedMeasure &measure, EndingLayout &layout) {
    const int line = measure.lineHeight(layout.pixels, measure.context);
    const int gap = line / 2;
    int block = gap; // between the title and the reason
    for (int i = 0; i + 1 < layout.count; ++i)
        block += measure.lineHeight(layout.lines[i].pixels, measure.context);
    // The cue's line, with half a line below it and one above.
    const int cueTop = area.y + area.height - gap - line;
    int top = area.y + (area.height - block) / 2;
    if (top + block > cueTop - line)
        top = cueTop - line - block;
    bool across = true;
    for (int i = 0; i < layout.count; ++i) {
        PlacedLine &placed = layout.lines[i];
        across = across && placed.width <= area.width;
        if (placed.role == LineRole::Cue)
            top = cueTop;
        else if (i > 0 && placed.role == LineRole::Reason &&
                 layout.lines[i - 1].role == LineRole::Title)
            top += gap;
        placed.baseline = top + measure.ascent(placed.pixels, measure.context);
        top += measure.lineHeight(placed.pixels, measure.context);
    }
    return across && layout.count > 0 &&
           layout.lines[0].baseline - measure.ascent(layout.lines[0].pixels, measure.context) >=
               area.y + gap / 2;
}

bool LayOutAt(const ScreenArea &area, int pixels, const char *title, const char *reason,
              int reasonLines, const SizedMeasure &measure, EndingLayout &layout) {
    layout.pixels = pixels;
    layout.count = 0;
    // Room is kept for the reason's first line and the cue.
    AddLines(area, title, LineRole::Title, TitlePixels(pixels), MostEndingLines / 4, measure,
             layout);
    const int titles = layout.count;
    AddLines(area, reason, LineRole::Reason, pixels, MostEndingLines - titles - 1, measure, layout);
    if (reasonLines >= 0 && layout.count > titles + reasonLines)
        layout.count = titles + reasonLines;
    AddLines(area, CloseCue, LineRole::Cue, pixels, 1, measure, layout);
    return Place(area, measure, layout);
}

} // namespace

void LayOutEnding(const ScreenArea &area, int pixels, const char *title, const char *reason,
                  const SizedMeasure &measure, EndingLayout &layout) {
    for (int size = pixels;; size = size * 9 / 10 < size - 1 ? size * 9 / 10 : size - 1) {
        if (size <= SmallestEndingPixels)
            break;
        if (LayOutAt(area, size, title, reason, -1, measure, layout))
            return;
    }
    // The smallest size, with as many of the reason's lines as fit.
    for (int lines = MostEndingLines; lines > 0; --lines)
        if (LayOutAt(area, SmallestEndingPixels, title, reason, lines, measure, layout))
            return;
    LayOutAt(area, SmallestEndingPixels, title, reason, 0, measure, layout);
}
