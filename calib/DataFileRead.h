#pragma once

#include "DataFileText.h"
#include "LinkFollowing.h"
#include "MapFileText.h"

#include <optional>

// In place of an errno, for a data file that is there but is no regular file
// (a FIFO, socket, device or directory).
constexpr int NotARegularFile = -1;

struct DataFileRead {
    int error;                          // 0 when the file was read, or was not there at all
    std::optional<CalibData> calibData; // empty for no file, or one without five ints
};

// Reads the data file that `path` leads to once its symbolic links are
// followed (as the kernel follows them; a loop or a chain too long is an
// error), and puts that file's path in `target`, so that it is the one
// replaced. Only a file that is not there counts as no calibration: one that
// is there but cannot be read, or is no regular file, gives an error, since
// it might carry the flag 1. Never blocks, whatever is in the file's place.
DataFileRead ReadDataFileBehindLinks(const char *path, PathBuffer &target);

// The file of a calibration of the whole map, read as the data file is:
// `present` false where it is not there; a file that is there and holds no
// map (see MapFileText.h) is an error, EINVAL, rather than no calibration.
struct MapFileRead {
    int error;
    bool present;
    MapNumbers map;
};
MapFileRead ReadMapFileBehindLinks(const char *path, PathBuffer &target);

// The reason for a failure, as a one-line message gives it.
const char *DataFileErrorText(int error);
