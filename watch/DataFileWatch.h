#pragma once

#include "calib/LinkFollowing.h"

// Hears of every change of a data file through inotify: replaced (the
// programs write a temporary file and rename it over the old one), written
// in place, linked in, removed, or its permissions changed; and of every
// change along the way to it: each folder it passes through and each
// symbolic link it follows, wherever they lead, a folder that is not there
// yet included. A file being written is heard of once it is closed, not
// while it is half written.
struct DataFileWatch {
    int fd = -1; // to wait on; -1 where nothing is watched
    PathBuffer path;
    // Each name looked up on the way, in the folder it is looked up in; the
    // last is the data file itself, or the first name that is not there.
    struct Step {
        int wd;
        char name[256];
    };
    Step steps[128];
    int count = 0;
    int last = -1;   // the step of the data file itself; -1 where the way breaks off before it
    PathBuffer file; // the data file itself, at the end of the way
};

// Starts watching `path`; false, with errno, where inotify cannot be had or
// not even the first folder on the way can be watched.
bool StartDataFileWatch(DataFileWatch &watch, const char *path);

// Reads every change that has come; returns whether one was the data
// file's or one on the way to it. The watch then follows the way afresh,
// as it may now lead elsewhere.
bool DataFileChanged(DataFileWatch &watch);
