#pragma once

// Milliseconds of the monotonic clock, which no change of the date moves:
// for countdowns and the time a step may take.
long MonotonicMs();
