#pragma once

#include <cstddef>
#include <cstdio>

// How reading the next line went.
enum class LineRead {
    Whole,   // `line` holds it, without its line break
    TooLong, // longer than `size` - 1 bytes: passed over to its line break
    Ended,   // the input ended
};

// The next line, read to its line break whatever its length: the end of a
// line too long is never taken for a line of its own.
LineRead ReadStepLine(std::FILE *in, char *line, std::size_t size);
