#pragma once

#include <cstddef>

// Running a program of the system's, as the compositors' own tools are run
// to ask or tell them something: no shell, and only from the system's own
// folders.

// The program `name` in /usr/bin, /bin or /usr/local/bin, into `path`;
// false where none of them has it: a folder a user may put things in first
// is never looked in.
bool SystemProgram(const char *name, char *path, std::size_t size);

// What the program at `path` printed on its standard output, at most
// `size` - 1 bytes, its standard error and input closed; false where it
// could not run or did not end with status 0.
bool Output(const char *path, const char *const *arguments, char *out, std::size_t size);
