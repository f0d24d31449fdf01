#pragma once

#include "CompositorSettings.h"

#include <cstddef>

// KWin's calibration of a touchscreen as KDE keeps it: the group of the
// device in the user's kcminputrc, the 16 numbers KWin takes, and the file's
// text with one entry changed and every other line as it was.

// "[Libinput][3823][1][Zelcal USB Touchscreen]" for udev's ids "0eef" and
// "0001" (decimal there; none is 0) and the kernel's name; false where the
// name is empty or holds what a group's name cannot ('[', ']', '\', a
// control character) or it does not fit.
constexpr std::size_t KdeGroupSize = 512;
bool KWinDeviceGroup(const char *vendor, const char *product, const char *name,
                     char (&group)[KdeGroupSize]);

// libinput's six numbers as the 4 by 4 matrix KWin takes, row by row, with
// commas: "a,b,c,0,d,e,f,0,0,0,1,0,0,0,0,1".
constexpr std::size_t KWinMatrixTextSize = 16 * 24;
void KWinMatrixText(const double (&six)[6], char (&text)[KWinMatrixTextSize]);

// busctl's words for the property's new value in `form`: "ad", "16" and
// the 16 numbers row by row; or "s" and KWinMatrixText. Never six numbers:
// an array of six makes KWin 5.27 abort. How many words there are.
constexpr int KWinMatrixWordsMost = 18;
int KWinMatrixWords(KWinMatrixForm form, const double (&six)[6],
                    char (&words)[KWinMatrixWordsMost][KWinMatrixTextSize]);

// The value of `key` in `group` ("[Libinput][...]", header and all) of a
// KConfig file's text, up to its line's end; false where the group or the
// key is not there.
bool KdeEntry(const char *text, const char *group, const char *key, char *value, std::size_t size);

// The file's text with `key` of `group` set to `value`, or taken out where
// `value` is nullptr, into `out` (`length` bytes, malloc'd, for the caller
// to free); every other line is as it was. The key's line is replaced where
// it stands; a key not there goes just after the group's header; a group
// not there goes at the end, after a blank line.
// False where there is no memory.
bool KdeEntryReplaced(const char *text, std::size_t textLength, const char *group, const char *key,
                      const char *value, char *&out, std::size_t &length);
