#pragma once

#include <cstddef>

// The autostart entry that starts the watcher with every session: the
// command's words, each quoted as the desktop entry format wants it where
// it holds a space or another reserved character (a panel's name, say).
// False where a word cannot stand in an entry (a line break) or the text
// would not fit `size`.
bool FormatWatcherEntry(const char *const *words, char *text, std::size_t size);
