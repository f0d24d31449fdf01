/*
 * Lays out the check's words and its bar as one centred block, draws them, then redraws the bar
 * alone as time goes. Opening sets the font, the canvas and the bar's size; drawing the words
 * settles the bar's top, so it has to come before a redraw of the bar alone. `shownLeft` carries
 * the time last drawn from call to call, and -1 there forces a redraw.
 */
#include "CheckScreenText.h"

#include "CentredText.h"
#include "MonitorSize.h"
#include "text/Translation.h"

#include <cstdio>
#include <initializer_list>

namespace {

int LineHeight(const XftFont *font) {
    return font->ascent + font->descent;
}

} // namespace

void OpenCheckScreenText(Display *d, Drawable drawable, const ScreenArea &area,
                         CheckScreenText &text) {
    text = CheckScreenText{};
    text.d = d;
    text.drawable = drawable;
    text.area = area;
    const int pixels = ReadableTextPixelsOn(d, area);
    text.font = OpenScreenFont(d, pixels);
    text.canvas = OpenTextCanvas(d, drawable);
    text.barWidth = area.width / 2;
    // At least 6 pixels, which leaves 2 to fill inside a frame of 2 above and below.
    text.barHeight = pixels / 2 > 6 ? pixels / 2 : 6;
    text.shownLeft = -1;
}

void CloseCheckScreenText(CheckScreenText &text) {
    CloseTextCanvas(text.canvas);
    CloseScreenFont(text.d, text.font);
    text.font = nullptr;
}

void DrawCheckWords(CheckScreenText &text, GC gc, const char *message, const char *countdown,
                    int cross, int crosses, long left, long total) {
    const ScreenArea &a = text.area;
    char which[64];
    std::snprintf(which, sizeof which, _("Cross %d of %d"), cross, crosses);
    if (text.font) {
        const int middle = a.x + a.width / 2, width = a.width * 5 / 6;
        const int line = LineHeight(text.font);
        // The block's height first, for it to be centred: the message, a
        // line's gap, the seconds and the cross, half a line's gap, the bar.
        int block = line + line / 2 + text.barHeight;
        for (const char *words :
             {message, static_cast<const char *>(countdown), static_cast<const char *>(which)})
            block += DrawCentredText(text.d, nullptr, nullptr, text.font, middle, width, 0, words);
        // With lines of 20, a bar of 8 and one line for each text, the block is 98: in an area 600
        // high it starts 251 down, and the bar ends at 349.
        int top = a.y + (a.height - block) / 2;
        top = DrawCentredText(text.d, &text.canvas, &text.canvas.ink, text.font, middle, width, top,
                              message);
        top += line;
        top = DrawCentredText(text.d, &text.canvas, &text.canvas.ink, text.font, middle, width, top,
                              countdown);
        top = DrawCentredText(text.d, &text.canvas, &text.canvas.quiet, text.font, middle, width,
                              top, which);
        text.barTop = top + line / 2;
    } else {
        text.barTop = a.y + a.height / 2;
    }
    // The window was cleared, so the bar is due even where its fill is unchanged.
    text.shownLeft = -1;
    DrawCheckCountdown(text, gc, left, total);
}

void DrawCheckCountdown(CheckScreenText &text, GC gc, long left, long total) {
    const int middle = text.area.x + text.area.width / 2;
    const CountdownBar bar =
        CountdownBarOf(middle, text.barTop, text.barWidth, text.barHeight, left, total);
    // Fills are compared, not times: of 20000 ms over 200 pixels, 15000 and 14950 both fill 150,
    // and nothing is drawn. `shownLeft` then stays as it was, so small steps add up until a pixel
    // goes.
    if (text.shownLeft >= 0 &&
        CountdownBarOf(middle, text.barTop, text.barWidth, text.barHeight, text.shownLeft, total)
                .filled == bar.filled)
        return;
    text.shownLeft = left;
    DrawCountdownBar(text.d, text.drawable, gc, bar);
}
