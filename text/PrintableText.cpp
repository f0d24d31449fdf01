/*
 * Copies a string piece by piece into a fixed buffer, a control character as its escape, and stops
 * at the first piece that no longer fits.
 */
#include "PrintableText.h"

#include <cstdio>
#include <cstring>

Printable PrintableText(const char *text) {
    Printable out;
    // `used` never passes 1020 before the dots, so they end at 1023 at most and the terminator
    // still has the last of the 1024 bytes.
    const std::size_t room = sizeof out.text - 4; // for "..." and the terminator
    std::size_t used = 0;
    const auto *c = reinterpret_cast<const unsigned char *>(text);
    for (; *c; ++c) {
        char piece[9];
        if (*c < 0x20 || *c == 0x7f) {
            std::snprintf(piece, sizeof piece, "\\x%02x", *c);
        } else if (*c == 0xc2 && c[1] >= 0x80 && c[1] <= 0x9f) {
            std::snprintf(piece, sizeof piece, "\\xc2\\x%02x", c[1]);
            ++c;
        } else {
            piece[0] = static_cast<char>(*c);
            piece[1] = '\0';
        }
        std::size_t length = std::strlen(piece);
        if (used + length > room) {
            std::memcpy(out.text + used, "...", 3);
            used += 3;
            break;
        }
        std::memcpy(out.text + used, piece, length);
        used += length;
    }
    out.text[used] = '\0';
    return out;
}
