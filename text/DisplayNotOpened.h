#pragma once

#include "PrintableText.h"

// What a program says when it cannot open its display: which display it
// asked for, since the usual cause is a DISPLAY (or XAUTHORITY) that su or
// sudo did not pass on. "cannot open display :0", or "cannot open display:
// DISPLAY is not set".
Printable DisplayNotOpenedText();
