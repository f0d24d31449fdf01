#pragma once

#include <cstddef>

// A text's lines as they fit `width` pixels: each as many whole words as
// fit, a word wider than the width on a line of its own; spaces between
// lines dropped. `measure` gives the width of `length` bytes of a text in
// `font`. Returns how many lines, at most `most`; each at most
// `WrappedLineSize` - 1 bytes, cut there.
constexpr std::size_t WrappedLineSize = 256;
int WrapText(const char *text, int width, int (*measure)(const char *text, int length, void *font),
             void *font, char (*lines)[WrappedLineSize], int most);
