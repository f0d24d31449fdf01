/*
 * Turns the time left into a fill in whole pixels, and paints a bar as rectangles that do not
 * overlap. The two are apart so that a caller can compare fills before it draws.
 */
#include "CountdownBar.h"

#include "NamedPixel.h"

namespace {

// The frame's thickness.
constexpr int Frame = 2;

} // namespace

CountdownBar CountdownBarOf(int middle, int top, int width, int height, long left, long total) {
    CountdownBar bar{{middle - width / 2, top, width, height}, 0};
    const int inside = width - 2 * Frame;
    // Past this test the divisor is above zero; a bar with no inside, or no time left, stays
    // empty.
    if (inside <= 0 || total <= 0 || left <= 0)
        return bar;
    // Rounded up, so the last pixel stays until time is out: 1 ms of 12000 over 96 pixels gives
    // (96 + 11999) / 12000 = 1. The product is taken in long long, as long may have only 32 bits.
    if (left >= total)
        bar.filled = inside;
    else
        bar.filled = static_cast<int>((static_cast<long long>(inside) * left + total - 1) / total);
    return bar;
}

void DrawCountdownBar(Display *d, Drawable drawable, GC gc, const CountdownBar &bar) {
    const ScreenArea &o = bar.outline;
    const int insideWidth = o.width - 2 * Frame, insideHeight = o.height - 2 * Frame;
    // A negative inside height would wrap to a huge one in the unsigned casts below.
    if (insideWidth <= 0 || insideHeight <= 0)
        return;
    // Each pixel drawn once: no flicker as it empties.
    const XRectangle frame[4] = {
        {static_cast<short>(o.x), static_cast<short>(o.y), static_cast<unsigned short>(o.width),
         static_cast<unsigned short>(Frame)},
        {static_cast<short>(o.x), static_cast<short>(o.y + o.height - Frame),
         static_cast<unsigned short>(o.width), static_cast<unsigned short>(Frame)},
        {static_cast<short>(o.x), static_cast<short>(o.y + Frame),
         static_cast<unsigned short>(Frame), static_cast<unsigned short>(insideHeight)},
        {static_cast<short>(o.x + o.width - Frame), static_cast<short>(o.y + Frame),
         static_cast<unsigned short>(Frame), static_cast<unsigned short>(insideHeight)}};
    XSetForeground(d, gc, NamedPixel(d, "gray40"));
    XFillRectangles(d, drawable, gc, const_cast<XRectangle *>(frame), 4);
    if (bar.filled > 0) {
        XSetForeground(d, gc, NamedPixel(d, "RoyalBlue"));
        XFillRectangle(d, drawable, gc, o.x + Frame, o.y + Frame, static_cast<unsigned>(bar.filled),
                       static_cast<unsigned>(insideHeight));
    }
    // The white starts where the blue ends, so the two tile the inside; a full bar has none.
    if (bar.filled < insideWidth) {
        XSetForeground(d, gc, NamedPixel(d, "white"));
        XFillRectangle(d, drawable, gc, o.x + Frame + bar.filled, o.y + Frame,
                       static_cast<unsigned>(insideWidth - bar.filled),
                       static_cast<unsigned>(insideHeight));
    }
}
