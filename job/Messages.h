#pragma once

#include <cstdarg>

// The command's own name, which its lines begin with: each entry defines it.
extern const char *const Me;

enum ApplyStatus { Applied = 0, Failed = 1, Usage = 2 };

// One line on standard error, under the program's name.
void SayLine(const char *format, va_list arguments);
__attribute__((format(printf, 1, 2))) void Say(const char *format, ...);

// One line, and the device left as it was: the end, with status 1.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char *format, ...);

// Closes the standard output, which must have taken everything: a
// configuration cut short by a full disk would lose the calibration at the
// next restart. Fails where it did not, or where it was closed from the
// start (`open` false).
void FinishStandardOutput(bool open);
