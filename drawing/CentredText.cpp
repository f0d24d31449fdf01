/*
 * Wraps a text, then walks its lines downward, measuring each in the font it was wrapped with.
 */
#include "CentredText.h"

#include "text/TextWrap.h"

#include <cstring>

int DrawCentredText(Display *d, TextCanvas *canvas, const XftColor *colour, XftFont *font,
                    int middle, int width, int top, const char *text) {
    constexpr int Most = 16;
    char lines[Most][WrappedLineSize];
    FontOnDisplay on{d, font};
    const int count = WrapText(text, width, MeasureOnDisplay, &on, lines, Most);
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(std::strlen(lines[i]));
        const int x = middle - ScreenTextWidth(d, font, lines[i], length) / 2;
        // `top` advances with or without a canvas, so a dry run from 0 returns the text's height.
        if (canvas)
            DrawTextLine(*canvas, font, *colour, x, top + font->ascent, lines[i]);
        top += font->ascent + font->descent;
    }
    return top;
}
