/*
 * Measures and draws an ending through one small cache of fonts, kept in the picture and keyed by
 * pixel size. Preparing lays the lines out through callbacks that take their font from the cache;
 * drawing asks it again for each line's size. Preparing comes first, and freeing last, with the
 * display still open.
 */
#include "EndingDrawing.h"

#include "MonitorSize.h"

#include <cstring>

namespace {

// A size not found takes the next slot in turn, whose font is closed: a fifth size evicts the
// first. A pointer from here therefore holds only until a later call that misses.
XftFont *FontOfSize(EndingPicture &picture, int pixels) {
    for (int i = 0; i < EndingPicture::Fonts; ++i)
        if (picture.fonts[i] && picture.sizes[i] == pixels)
            return picture.fonts[i];
    const int slot = picture.next;
    picture.next = (picture.next + 1) % EndingPicture::Fonts;
    CloseScreenFont(picture.d, picture.fonts[slot]);
    picture.fonts[slot] = OpenScreenFont(picture.d, pixels);
    picture.sizes[slot] = pixels;
    return picture.fonts[slot];
}

int Width(const char *text, int length, int pixels, void *context) {
    auto &picture = *static_cast<EndingPicture *>(context);
    XftFont *font = FontOfSize(picture, pixels);
    return font ? ScreenTextWidth(picture.d, font, text, length) : 0;
}

// With no font, the pixel size stands in for the height, so lines still get room.
int LineHeight(int pixels, void *context) {
    const XftFont *font = FontOfSize(*static_cast<EndingPicture *>(context), pixels);
    return font ? font->ascent + font->descent : pixels;
}

int Ascent(int pixels, void *context) {
    const XftFont *font = FontOfSize(*static_cast<EndingPicture *>(context), pixels);
    return font ? font->ascent : pixels;
}

} // namespace

void PrepareEnding(Display *d, const ScreenArea &area, const char *title, const char *reason,
                   EndingPicture &picture) {
    // Null marks an empty slot, which the search passes over whatever size it holds.
    std::memset(&picture, 0, sizeof picture);
    picture.d = d;
    const SizedMeasure measure{Width, LineHeight, Ascent, &picture};
    LayOutEnding(area, ReadableTextPixelsOn(d, area), title, reason, measure, picture.layout);
}

void DrawEnding(TextCanvas &canvas, EndingPicture &picture) {
    for (int i = 0; i < picture.layout.count; ++i) {
        const PlacedLine &line = picture.layout.lines[i];
        if (XftFont *font = FontOfSize(picture, line.pixels))
            DrawTextLine(canvas, font, line.role == LineRole::Cue ? canvas.quiet : canvas.ink,
                         line.x, line.baseline, line.text);
    }
}

void FreeEnding(EndingPicture &picture) {
    for (int i = 0; i < EndingPicture::Fonts; ++i) {
        CloseScreenFont(picture.d, picture.fonts[i]);
        picture.fonts[i] = nullptr;
    }
}
