#pragma once

#include <cstddef>

// How reading the caller's next line went.
enum class LineRead {
    Whole,    // `line` holds it, without its line break
    TooLong,  // longer than `size` - 1 bytes: passed over to its line break
    Ended,    // the input ended
    TimedOut, // the caller said nothing, or only part of a line, until the deadline
};

// Whether the caller's next line, or the end of its input, has begun to
// come by `deadline` (monotonic milliseconds): waits for it, and meanwhile
// hands the panel's touches to the check that watches them, where one does.
bool AwaitCaller(int fd, long deadline);

// The next line from `fd`, read to its line break whatever its length (the
// end of a line too long is never taken for a line of its own), a byte at a
// time so that nothing past it is taken from the caller; waits until
// `deadline` at most.
LineRead ReadStepLine(int fd, char *line, std::size_t size, long deadline);
