/*
 * Gives monotonic milliseconds: 2 s and 345678901 ns make 2345.
 */
#include "MonotonicClock.h"

#include <time.h>

long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}
