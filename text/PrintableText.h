#pragma once

// Text from the X server (a device's or a monitor's name), made safe to show
// on a terminal: control characters, which could move the cursor, retitle
// the window or worse, are written as \xNN; C1 controls encoded in UTF-8
// too. Everything else, UTF-8 included, stays as it is. A name too long for
// the buffer is cut, ending in "...".
struct Printable {
    char text[1024];
};

Printable PrintableText(const char *text);
