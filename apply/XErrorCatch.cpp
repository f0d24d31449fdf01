/*
 * Turns Xlib's error callbacks into state that the caller asks for. NoteXError keeps the first
 * error, and XErrorCaught hands it over as a problem and clears the flag, so each step answers for
 * its own requests. A lost connection can't be handed over that way, and its handlers end the
 * process.
 */
#include "XErrorCatch.h"

#include "job/Messages.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The first error since the last look; Xlib calls the handler from inside
// whatever request met it, so it only takes note.
bool caught = false;
char caughtText[512];

int NoteXError(Display *d, XErrorEvent *error) {
    // Later errors are dropped until XErrorCaught or ForgetXErrors clears the flag, so the text
    // stays that of the first.
    if (caught)
        return 0;
    char text[256];
    XGetErrorText(d, error->error_code, text, sizeof text);
    std::snprintf(caughtText, sizeof caughtText, _("the X server refused request %d.%d: %s"),
                  error->request_code, error->minor_code, text);
    caught = true;
    return 0;
}

const char *(*lastWords)() = nullptr;

int ReportLostConnection(Display *) {
    const char *(*hook)() = lastWords;
    // Cleared before the hook runs, so a hook that meets the lost connection again isn't called a
    // second time.
    lastWords = nullptr;
    Fail(_("lost the connection to the X server%s"), hook ? hook() : "");
}

int EndWatching(Display *) {
    Say(_("lost the connection to the X server; watching ends"));
    std::exit(Applied);
}

} // namespace

void CatchXErrors(bool watching) {
    XSetErrorHandler(NoteXError);
    XSetIOErrorHandler(watching ? EndWatching : ReportLostConnection);
}

void BeforeLosingConnection(const char *(*hook)()) {
    lastWords = hook;
}

void ForgetXErrors() {
    caught = false;
}

bool XErrorCaught(ApplyProblem &problem) {
    if (!caught)
        return false;
    caught = false;
    Refuse(problem, "%s", caughtText);
    return true;
}
