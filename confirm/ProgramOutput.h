#pragma once

#include <cstddef>

// Programs of the system's run to ask something of the session, as the
// user who runs them: no shell, and only from the system's own folders.

// A program of the system's, by name, into `path`: none found in a folder
// a user may put things in first.
bool SystemProgram(const char *name, char *path, std::size_t size);

// What a program printed, its standard error and input closed; false where
// it could not run or did not end well.
bool Output(const char *path, const char *const *arguments, char *out, std::size_t size);
