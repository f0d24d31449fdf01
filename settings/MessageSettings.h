#pragma once

#include <cstdio>

// The instruction text and the name of the font it is drawn in; the settings
// file may point them at the two buffers below.
extern const char *displaymessage;
extern const char *displayFont;

// What the settings file gave: its first line, and the first word after it.
extern char Message_Name[256];
extern char Message_Coad[256];

// Reads the settings file of this program's configuration directory, where
// there is one.
void FontRead();

// Reads an open settings file: the first line (at most 255 bytes, line break
// included, with its last character dropped) becomes the text, the first word
// after it (at most 255 characters; the rest of a longer word is ignored) the
// font name. Whatever it finds, the text and font are taken from the file.
void ReadMessageSettings(std::FILE *file);
