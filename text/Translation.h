#pragma once

// zelcal's and zelcal-apply's own words, in the user's language once
// UseUsersLanguage has run: `_` where a text is shown, `gettext_noop` where
// it is kept in a table and shown later through `_`. In a program that never
// runs it (the calibration programs, the root part), the C locale's
// gettext gives every text back as it is written.
//
// Only .cpp files include it: `_` would clash with names of that spelling
// elsewhere (googletest's matcher).

#include <libintl.h>

#define _(text) gettext(text)
#define gettext_noop(text) (text)
