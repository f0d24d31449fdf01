#include "ScreenFont.h"

#include <cstring>
#include <fontconfig/fontconfig.h>

#ifdef __SANITIZE_ADDRESS__
// fontconfig 2.14 loses a few bytes reading its own configuration, once a
// process, whatever its caller does; LeakSanitizer's stack stops in the
// library, which has no frame pointers, so the library is named whole.
// Xft's fonts, the only ones this code keeps, are freed as they close (see
// below).
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
// Nor is the note of it to fall among zelcal's lines.
extern "C" const char *__lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace {

// Xft keeps the fonts a program closed, for it to open them again, until
// the display is closed: zelcal exits with its display open. Told to keep
// none, it frees each as it closes, and nothing of a screen outlives it.
// Told each time: a display closed and another opened may have the same
// address, and one not told keeps its fonts to free as it closes, through
// the render extension's record of a display that is going.
void KeepNoClosedFonts(Display *d) {
    FcPattern *defaults = FcPatternCreate();
    XftDefaultSubstitute(d, 0, defaults);
    FcPatternDel(defaults, XFT_MAX_UNREF_FONTS);
    FcPatternAddInteger(defaults, XFT_MAX_UNREF_FONTS, 0);
    XftDefaultSet(d, defaults);
}

} // namespace

XftFont *OpenScreenFont(Display *d, int pixels) {
    KeepNoClosedFonts(d);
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
