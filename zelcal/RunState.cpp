/*
 * Static storage starts zeroed, so CalibrateFromStartToFinish sets the descriptors to -1.
 */
#include "RunState.h"

Run run;
