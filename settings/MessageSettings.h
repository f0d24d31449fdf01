#pragma once

// The instruction text and the name of the font it is drawn in.
extern const char *displaymessage;
extern const char *displayFont;
