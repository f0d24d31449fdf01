#include "MessageLanguage.h"

// The folder of the compiled catalogues: relative to the program's own
// folder once installed (so wherever the prefix or the package puts it),
// absolute for the tests' copies of the programs.
#ifndef ZELCAL_LOCALEDIR
#error "ZELCAL_LOCALEDIR must name the folder of the compiled catalogues"
#endif

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsFolder(const char *path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// ZELCAL_LOCALEDIR from the program's folder, or that folder's own `locale`
// where it is not there: a build folder, whose catalogues lie beside the
// programs.
void CatalogueFolder(char *folder, std::size_t size) {
    if (ZELCAL_LOCALEDIR[0] == '/') {
        std::snprintf(folder, size, "%s", ZELCAL_LOCALEDIR);
        return;
    }
    char own[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
    own[length > 0 ? length : 0] = '\0';
    char *slash = std::strrchr(own, '/');
    if (slash)
        *slash = '\0';
    std::snprintf(folder, size, "%s/%s", own, ZELCAL_LOCALEDIR);
    if (!IsFolder(folder))
        std::snprintf(folder, size, "%s/locale", own);
}

} // namespace

void UseUsersLanguage() {
    // The words and their characters only: numbers in files, in the steps
    // sent to the root part and in matrices are written and read as the C
    // locale has them ("%.9g" with a point, never a comma), so LC_NUMERIC
    // and every other category stay "C".
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    char folder[PATH_MAX + 16];
    CatalogueFolder(folder, sizeof folder);
    bindtextdomain("zelcal", folder);
    // The screens draw UTF-8 whatever the terminal's character set.
    bind_textdomain_codeset("zelcal", "UTF-8");
    textdomain("zelcal");
}
