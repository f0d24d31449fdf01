#include "ScreenFont.h"

#include <cstring>
#include <fontconfig/fontconfig.h>

XftFont *OpenScreenFont(Display *d, int pixels) {
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>("DejaVu Sans"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>("sans-serif"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcResult result;
    // Xft's own defaults too (antialiasing, the server's resources), and
    // fontconfig's best match: nullptr only where it knows no font.
    FcPattern *match = XftFontMatch(d, 0, pattern, &result);
    FcPatternDestroy(pattern);
    XftFont *font = match ? XftFontOpenPattern(d, match) : nullptr;
    if (!font && match)
        FcPatternDestroy(match);
    return font ? font : XftFontOpenXlfd(d, 0, "fixed");
}

void CloseScreenFont(Display *d, XftFont *font) {
    if (font)
        XftFontClose(d, font);
}

int ScreenTextWidth(Display *d, XftFont *font, const char *text, int length) {
    XGlyphInfo extents;
    XftTextExtentsUtf8(d, font, reinterpret_cast<const FcChar8 *>(text), length, &extents);
    return extents.xOff;
}

TextCanvas OpenTextCanvas(Display *d, Drawable drawable) {
    TextCanvas canvas{
        d, XftDrawCreate(d, drawable, DefaultVisual(d, 0), DefaultColormap(d, 0)), {}, {}};
    XftColorAllocName(d, DefaultVisual(d, 0), DefaultColormap(d, 0), "black", &canvas.ink);
    XftColorAllocName(d, DefaultVisual(d, 0), DefaultColormap(d, 0), "gray25", &canvas.quiet);
    return canvas;
}

void CloseTextCanvas(TextCanvas &canvas) {
    XftColorFree(canvas.d, DefaultVisual(canvas.d, 0), DefaultColormap(canvas.d, 0), &canvas.ink);
    XftColorFree(canvas.d, DefaultVisual(canvas.d, 0), DefaultColormap(canvas.d, 0), &canvas.quiet);
    XftDrawDestroy(canvas.draw);
    canvas.draw = nullptr;
}

void DrawTextLine(TextCanvas &canvas, XftFont *font, const XftColor &colour, int x, int baseline,
                  const char *text) {
    XftDrawStringUtf8(canvas.draw, &colour, font, x, baseline,
                      reinterpret_cast<const FcChar8 *>(text), static_cast<int>(std::strlen(text)));
}

int MeasureOnDisplay(const char *text, int length, void *font) {
    const auto *on = static_cast<const FontOnDisplay *>(font);
    return ScreenTextWidth(on->d, on->font, text, length);
}
