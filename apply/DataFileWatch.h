#pragma once

#include "calib/LinkFollowing.h"

// Hears of every change of a data file through inotify: replaced (the
// programs write a temporary file and rename it over the old one), written
// in place, removed, or its permissions changed; where the path is a
// symbolic link, a change of the link or of the file it leads to. A file
// being written is heard of once it is closed, not while it is half written.
struct DataFileWatch {
    int fd = -1; // to wait on; -1 where nothing is watched
    PathBuffer path;
    // The files watched, the path's own and the link's target's, each
    // through a watch on its directory.
    PathBuffer files[2];
    int watches[2] = {-1, -1};
};

// Starts watching `path`; false, with errno, where inotify cannot watch its
// directory.
bool StartDataFileWatch(DataFileWatch &watch, const char *path);

// Reads every change that has come; returns whether one was the data
// file's. The watch follows the link afresh after a change, as a link may
// now lead elsewhere.
bool DataFileChanged(DataFileWatch &watch);
