#pragma once

// The raw range of a kernel touchscreen's x and y axes, as the panel itself
// reports it: what tells a 10-bit panel from a 12-bit one where a driver
// (libinput's, say) scales every panel to a range of its own.
struct KernelAxisRange {
    int minX, maxX, minY, maxY;
};

// Reads it from the device node, "/dev/input/event5"; 0, or the errno that
// kept it from being read (EACCES for a user who may not open the node).
int ReadKernelAxisRange(const char *node, KernelAxisRange &range);
