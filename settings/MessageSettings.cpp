#include "MessageSettings.h"

const char *displaymessage = "Please touch the cross !";
const char *displayFont = "-*-*-*-R-*-*-14-*";
