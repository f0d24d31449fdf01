#include "JobRun.h"

#include "CompositorMatrix.h"
#include "EndingScreen.h"
#include "EndingWords.h"
#include "MatrixGuard.h"
#include "apply/XErrorCatch.h"
#include "confirm/KWinCalibration.h"
#include "job/GuardProcess.h"
#include "job/Messages.h"
#include "text/Translation.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *const Kept = gettext_noop("The new calibration is kept");
const char *const Back = gettext_noop("The previous calibration is back");
const char *const Stays = gettext_noop("The calibration stays as it was");
const char *const NotStarted = gettext_noop("The touch panel was not calibrated");
const char *const NotKept = gettext_noop("The new calibration was not kept");

namespace {

const char *const NotAllBack = gettext_noop("The previous calibration is not all back");

// On X: the matrix the panel had before zelcal set one, where it did;
// false, with `problem`, where the server refused it.
bool RestoreMatrix(ApplyProblem &problem) {
    if (!run.matrixChanged)
        return true;
    ForgetXErrors();
    SetMatrixBack(run.d, run.panel);
    run.matrixChanged = false;
    return !XErrorCaught(problem);
}

__attribute__((format(printf, 3, 4))) void Append(char *text, std::size_t size, const char *format,
                                                  ...) {
    const std::size_t used = std::strlen(text);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + used, size - used, format, arguments);
    va_end(arguments);
}

// What the run changed on the panel's side put back: its matrix on X and
// KDE's touch settings; what could not be is added to `text`. The matrix is
// not said to be back where the server refused it (the panel unplugged,
// say: its kept configuration maps it when it comes), but that alone leaves
// `allBack` as it is: the files decide. False in `allBack` where KDE's
// settings stay changed. Whether the matrix is back.
bool PutPanelBack(char *text, std::size_t size, bool &allBack) {
    ApplyProblem problem;
    const bool matrixBack = !run.d || RestoreMatrix(problem);
    if (!matrixBack)
        Append(text, size, _("; the panel's matrix could not be set back: %.2000s"), problem.text);
    char kwin[2048];
    if (!PutKWinCalibrationBack(kwin, sizeof kwin))
        allBack = false;
    ReleaseGuard(run.kwinGuard);
    if (kwin[0])
        Append(text, size, "; %s", kwin);
    return matrixBack;
}

// A matrix set in the compositor set back, once the files are.
void PutCompositorBack(char *text, std::size_t size, bool &allBack) {
    char compositor[512];
    if (!PutCompositorMatrixBack(compositor, sizeof compositor)) {
        Append(text, size, "; %s", compositor);
        allBack = false;
    }
}

// The line, and on the screen, where there is a display and a `title`, the
// ending with `title` (another where not all is back, `allBack` false
// already where something put back before could not be); then the end.
[[noreturn]] void StopWith(const char *title, char *text, std::size_t size, bool allBack = true) {
    PutPanelBack(text, size, allBack);
    // The root part puts back what it wrote before anything says it is
    // back.
    char said[4096];
    if (!EndHelper(run.helper, said, sizeof said)) {
        Append(text, size, "; %s", said);
        allBack = false;
    }
    PutCompositorBack(text, size, allBack);
    if (!allBack && title)
        title = NotAllBack;
    ReleaseMatrixGuard(run.guard);
    Say("%s", text);
    std::fflush(stderr);
    if (run.d && title) {
        char sentence[8192];
        AsSentence(text, sentence, sizeof sentence);
        const EndingWords words{_(title), run.plain.reason ? run.plain.reason : sentence,
                                run.plain.reason ? run.plain.advice : "", nullptr};
        ShowEnding(run.d, run.area, words, 5);
    }
    std::exit(Failed);
}

} // namespace

[[noreturn]] void End(int status) {
    char said[4096];
    EndHelper(run.helper, said, sizeof said);
    ReleaseMatrixGuard(run.guard);
    std::exit(status);
}

[[noreturn]] void Stop(const char *title, const char *format, ...) {
    char text[8192];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    StopWith(title, text, sizeof text);
}

bool EndOrTryAgain(const PlainWords &plain, const char *format, ...) {
    char text[8192];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (!plain.tryAgain || !run.d) {
        run.plain = plain;
        StopWith(Back, text, sizeof text);
    }
    // The files are back already: the rest is put back before the ending,
    // and a try again is offered only where all of it is.
    bool allBack = true;
    const bool matrixBack = PutPanelBack(text, sizeof text, allBack);
    PutCompositorBack(text, sizeof text, allBack);
    if (!allBack || !matrixBack) {
        // What stays changed is said on the screen too, not the plain words.
        if (allBack)
            run.plain = plain;
        StopWith(Back, text, sizeof text, allBack);
    }
    Say("%s", text);
    std::fflush(stderr);
    // Long enough to read, and to find the place to try again.
    const EndingWords words{_(Back), plain.reason, plain.advice, _(TryAgainWords)};
    if (ShowEnding(run.d, run.area, words, 30) == EndingChoice::Again)
        return true;
    End(Failed);
}
