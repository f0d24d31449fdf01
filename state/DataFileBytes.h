#pragma once

#include "CalibrationRecord.h"

// A data file's bytes, as the check keeps and puts them back: the file the
// path leads to once its links are followed, as the calibration programs
// read and write it.

// Reads them; 0 (a file that is not there is `present` false), or an errno
// (EFBIG for a file larger than a record holds).
int ReadDataFileBytes(const char *path, FileBytes &data);

// Puts `previous` back in the file's place (or removes the file, where
// there was none), but only where the file still holds `expected`, what
// the check is about: a file changed since is left as it is, and ESTALE
// says so. 0 or an errno.
int RestoreDataFile(const char *path, const FileBytes &previous, const FileBytes &expected);
