#pragma once

#include <cstddef>

// Replaces the file at `path` with `text` so that, whatever fails or however
// the process ends, the file holds either its old contents or all of the new
// ones. `path` itself is replaced: a caller that means the file behind a
// symbolic link follows the link first. The new file keeps the old one's
// permission bits (and owner where the process may set it), or gets mode
// 0644 when there was none.
// Returns 0, or the errno of the step that failed; on failure the old file is
// untouched and no temporary file is left behind. Only SIGKILL (or a crash)
// can leave a temporary file: other signals wait until the file is replaced
// or the temporary file removed. Such a leftover of an earlier replacement
// of `path` is removed by the next.
int ReplaceFileAtomically(const char *path, const char *text, std::size_t length);

// Whether this process may replace the file at `path` as above: 0, or the
// errno that would stop it (the folder not writable, say), told before
// anything is asked of the user.
int ReplaceableError(const char *path);
