#pragma once

// again: after "refuse", the calibration once more on the same panel and
// monitor, with the lock still held and no second password: what the last
// one left is back already, and the files as they are now are the ones
// found. False, answered, where they cannot be read.
bool Again();
