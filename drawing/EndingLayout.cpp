#include "EndingLayout.h"
#include "text/Translation.h"

#include <cstring>

const char *const CloseCue = gettext_noop("Touch anywhere to close");
const char *const CloseElsewhereCue = gettext_noop("Touch anywhere else to close");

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
// Half a line's gap before the first line of each part after the title;
// a whole one, and the box's room, around the place to try again.
int GapBefore(const EndingLayout &layout, int i, int gap) {
    if (i == 0 || layout.lines[i].role == layout.lines[i - 1].role)
        return 0;
    return layout.lines[i].role == LineRole::Again ? 2 * gap : gap;
}

bool Place(const ScreenArea &area, const SizedMeasure &measure, EndingLayout &layout) {
    const int line = measure.lineHeight(layout.pixels, measure.context);
    const int gap = line / 2;
    int block = 0;
    for (int i = 0; i + 1 < layout.count; ++i)
        block += GapBefore(layout, i, gap) +
                 measure.lineHeight(layout.lines[i].pixels, measure.context) +
                 (layout.lines[i].role == LineRole::Again ? gap : 0);
    // The cue's line, with half a line below it and one above.
    const int cueTop = area.y + area.height - gap - line;
    int top = area.y + (area.height - block) / 2;
    if (top + block > cueTop - line)
        top = cueTop - line - block;
    bool across = true;
    layout.againWidth = 0;
    for (int i = 0; i < layout.count; ++i) {
        PlacedLine &placed = layout.lines[i];
        across = across && placed.width <= area.width;
        if (placed.role == LineRole::Cue)
            top = cueTop;
        else
            top += GapBefore(layout, i, gap);
        placed.baseline = top + measure.ascent(placed.pixels, measure.context);
        const int height = measure.lineHeight(placed.pixels, measure.context);
        if (placed.role == LineRole::Again) {
            // A box a finger finds: half a line around the words, and at
            // least a third of the area wide.
            layout.againWidth = placed.width + 2 * line;
            if (layout.againWidth < area.width / 3)
                layout.againWidth = area.width / 3;
            layout.againX = area.x + (area.width - layout.againWidth) / 2;
            layout.againY = top - gap;
            layout.againHeight = height + 2 * gap;
            top += gap;
        }
        top += height;
    }
    return across && layout.count > 0 &&
           layout.lines[0].baseline - measure.ascent(layout.lines[0].pixels, measure.context) >=
               area.y + gap / 2;
}

bool LayOutAt(const ScreenArea &area, int pixels, const EndingWords &words, int reasonLines,
              const SizedMeasure &measure, EndingLayout &layout) {
    layout.pixels = pixels;
    layout.count = 0;
    // Room is kept for the advice, the place to try again and the cue.
    AddLines(area, words.title, LineRole::Title, TitlePixels(pixels), MostEndingLines / 4, measure,
             layout);
    const int titles = layout.count;
    AddLines(area, words.reason, LineRole::Reason, pixels, MostEndingLines / 2, measure, layout);
    if (reasonLines >= 0 && layout.count > titles + reasonLines)
        layout.count = titles + reasonLines;
    if (words.advice && *words.advice)
        AddLines(area, words.advice, LineRole::Advice, pixels, MostEndingLines - layout.count - 3,
                 measure, layout);
    if (words.again)
        AddLines(area, words.again, LineRole::Again, pixels, 1, measure, layout);
    AddLines(area, words.again ? _(CloseElsewhereCue) : _(CloseCue), LineRole::Cue, pixels, 1,
             measure, layout);
    return Place(area, measure, layout);
}

} // namespace

void LayOutEnding(const ScreenArea &area, int pixels, const EndingWords &words,
                  const SizedMeasure &measure, EndingLayout &layout) {
    for (int size = pixels;; size = size * 9 / 10 < size - 1 ? size * 9 / 10 : size - 1) {
        if (size <= SmallestEndingPixels)
            break;
        if (LayOutAt(area, size, words, -1, measure, layout))
            return;
    }
    // The smallest size, with as many of the reason's lines as fit.
    for (int lines = MostEndingLines; lines > 0; --lines)
        if (LayOutAt(area, SmallestEndingPixels, words, lines, measure, layout))
            return;
    LayOutAt(area, SmallestEndingPixels, words, 0, measure, layout);
}
