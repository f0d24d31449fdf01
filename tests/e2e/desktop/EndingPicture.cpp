/*
 * Draws the ending a test expects off screen with the drawing code's own functions, and takes the
 * try-again place from the same prepared layout.
 */
#include "EndingPicture.h"

#include "drawing/EndingDrawing.h"

#include <cctype>

ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const std::string &title,
                           const std::string &line) {
    // "no panel ...: ..." on the terminal is "No panel ...: ... ." there.
    std::string sentence = line;
    // An empty line stays empty: it has no first or last character to read.
    if (!sentence.empty()) {
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        if (sentence.back() != '.')
            sentence += '.';
    }
    // The words point into `title` and `sentence`, which both outlive this call.
    return ExpectedEnding(dpy, area, EndingWords{title.c_str(), sentence.c_str(), "", nullptr});
}

ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const EndingWords &words) {
    return DrawnOffScreen(dpy, [&](Pixmap canvas, GC gc) {
        EndingPicture picture;
        PrepareEnding(dpy, area, words, picture);
        TextCanvas text = OpenTextCanvas(dpy, canvas);
        DrawEnding(text, picture, canvas, gc);
        CloseTextCanvas(text);
        FreeEnding(picture);
    });
}

bool TryAgainPlace(Display *dpy, const ScreenArea &area, const EndingWords &words, double &x,
                   double &y) {
    EndingPicture picture;
    PrepareEnding(dpy, area, words, picture);
    const EndingLayout &layout = picture.layout;
    // Halving by 2.0 keeps the half pixel: a width of 101 adds 50.5. Both are set even when false
    // is returned.
    x = layout.againX + layout.againWidth / 2.0;
    y = layout.againY + layout.againHeight / 2.0;
    // Taken before FreeEnding, as `layout` refers into `picture`.
    const bool offered = layout.againWidth > 0;
    FreeEnding(picture);
    return offered;
}
