/*
 * Sets the process's message and character locales and its gettext domain on construction;
 * destruction sets fixed defaults, not whatever was in force before, so instances must not nest.
 */
#include "DrawnInGerman.h"

#include <clocale>
#include <libintl.h>

DrawnInGerman::DrawnInGerman() {
    ready = std::setlocale(LC_MESSAGES, "de_DE.UTF-8") && std::setlocale(LC_CTYPE, "de_DE.UTF-8");
    why = ready ? "" : "the German locale de_DE.UTF-8 is missing (Debian: locales-all)";
    bindtextdomain("zelcal", ZELCAL_BUILD_TREE "/locale");
    bind_textdomain_codeset("zelcal", "UTF-8");
    textdomain("zelcal");
}

DrawnInGerman::~DrawnInGerman() {
    std::setlocale(LC_MESSAGES, "C");
    std::setlocale(LC_CTYPE, "C");
    textdomain("messages");
}
