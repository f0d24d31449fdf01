#pragma once

#include <cstddef>

// Replaces the file at `path` with `text` so that, whatever fails or however
// the process ends, the file holds either its old contents or all of the new
// ones. Where `path` is a symbolic link, the file it points to is replaced.
// The new file keeps the old one's permission bits (and owner where the
// process may set it), or gets mode 0644 when there was none.
// Returns 0, or the errno of the step that failed; on failure the old file is
// untouched and no temporary file is left behind.
int ReplaceFileAtomically(const char *path, const char *text, std::size_t length);
