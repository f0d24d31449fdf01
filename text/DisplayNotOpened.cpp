#include "DisplayNotOpened.h"
#include "Translation.h"

#include <cstdio>
#include <cstdlib>

Printable DisplayNotOpenedText() {
    // Where Xlib takes the display from when given no name.
    const char *display = std::getenv("DISPLAY");
    Printable text;
    if (!display || !*display)
        std::snprintf(text.text, sizeof text.text, _("cannot open display: DISPLAY is not set"));
    else
        std::snprintf(text.text, sizeof text.text, _("cannot open display %.900s"),
                      PrintableText(display).text);
    return text;
}
