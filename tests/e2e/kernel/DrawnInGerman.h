#pragma once

// What a session in German gives the programs the tests start.
inline const char *const InGerman = "LANG=de_DE.UTF-8";

// While it lives, the test's own pictures of zelcal's screens are drawn in
// German, as zelcal and zelcal-apply draw them under InGerman: in the German
// locale, with the build tree's catalogue. `ready` is false, and `why` says
// why, where the machine has no German locale.
struct DrawnInGerman {
    DrawnInGerman();
    ~DrawnInGerman();
    DrawnInGerman(const DrawnInGerman &) = delete;
    DrawnInGerman &operator=(const DrawnInGerman &) = delete;
    bool ready;
    const char *why;
};
