/*
 * Breaks a text into lines greedily: each pass of the outer loop takes the longest run of whole
 * words that `measure` finds narrow enough, copies it into the caller's array and goes on behind
 * it.
 */
#include "TextWrap.h"

#include <cstring>

int WrapText(const char *text, int width, int (*measure)(const char *text, int length, void *font),
             void *font, char (*lines)[WrappedLineSize], int most) {
    int count = 0;
    const char *at = text;
    while (*at == ' ')
        ++at;
    while (*at && count < most) {
        // As many whole words as fit; at least one.
        int length = 0;
        for (int end = 1;; ++end) {
            // A word ends where spaces, or the text, begin.
            if ((at[end] == ' ' && at[end - 1] != ' ') || at[end] == '\0') {
                // The first word is taken unmeasured, so that each pass moves `at` on.
                if (length == 0 || measure(at, end, font) <= width)
                    length = end;
                else
                    break;
                if (at[end] == '\0')
                    break;
            }
        }
        while (length > 0 && at[length - 1] == ' ')
            --length;
        // The rest of a cut word begins the next line: 300 bytes give lines of 255 and 45.
        if (length > static_cast<int>(WrappedLineSize) - 1)
            length = static_cast<int>(WrappedLineSize) - 1;
        std::memcpy(lines[count], at, static_cast<std::size_t>(length));
        lines[count][length] = '\0';
        ++count;
        at += length;
        while (*at == ' ')
            ++at;
    }
    return count;
}
