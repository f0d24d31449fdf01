/*
 * Reads whole seconds, refusing empty text, anything trailing ("15s") and values outside 3 to 600.
 */
#include "CheckTime.h"

#include <cstdlib>

bool CheckSecondsOf(const char *text, int &seconds) {
    char *end;
    const long read = std::strtol(text, &end, 10);
    if (*end || end == text || read < CheckSecondsLeast || read > CheckSecondsMost)
        return false;
    seconds = static_cast<int>(read);
    return true;
}
