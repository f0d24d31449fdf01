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

// Opens the settings file at `path` as FontRead does, without blocking and
// only where it is a regular file; nullptr where there is none to read.
std::FILE *OpenSettingsFile(const char *path);

// The text of zelcal-apply's check, "Touch the cross to keep the new
// calibration", and the buffer the settings file may fill for it.
extern const char *checkmessage;
extern char Message_Check[256];

// Reads it from an open settings file: the line after the one that holds
// the font name, which the calibration programs pass over, where the file
// has one that is not empty. Reads the text and the font as
// ReadMessageSettings does, too.
void ReadCheckSettings(std::FILE *file);

// Reads an open settings file: the first line (at most 255 bytes, line break
// included, with its last character dropped) becomes the text, the first word
// after it (at most 255 characters; the rest of a longer word is ignored) the
// font name. Whatever it finds, the text and font are taken from the file.
void ReadMessageSettings(std::FILE *file);
