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
    // The matrix is not said to be back where the server refused it (the
    // panel unplugged, say: its kept configuration maps it when it comes).
    ApplyProblem problem;
    if (run.d && !RestoreMatrix(problem)) {
        const std::size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used,
                      _("; the panel's matrix could not be set back: %.2000s"), problem.text);
    }
    // KDE's touch settings too, where the check changed them.
    char kwin[2048];
    const bool kwinBack = PutKWinCalibrationBack(kwin, sizeof kwin);
    ReleaseGuard(run.kwinGuard);
    if (kwin[0]) {
        const std::size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "; %s", kwin);
    }
    // The root part puts back what it wrote before anything says it is
    // back.
    char said[4096];
    if (!EndHelper(run.helper, said, sizeof said)) {
        const std::size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "; %s", said);
        if (title)
            title = NotAllBack;
    }
    if (!kwinBack && title)
        title = NotAllBack;
    // A matrix set in the compositor is set back too, once the files are.
    char compositor[512];
    if (!PutCompositorMatrixBack(compositor, sizeof compositor)) {
        const std::size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "; %s", compositor);
        if (title)
            title = NotAllBack;
    }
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

bool EndOrTryAgain(const PlainWords &plain, const char *format, ...) {
    char text[8192];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ApplyProblem problem;
    char kwin[2048];
    const bool kwinBack = PutKWinCalibrationBack(kwin, sizeof kwin);
    ReleaseGuard(run.kwinGuard);
    // sway's matrix too, before the ending: the files are back already.
    char compositor[512];
    if (!PutCompositorMatrixBack(compositor, sizeof compositor))
        Stop(NotAllBack, "%s; %s", text, compositor);
    if (!plain.tryAgain || !run.d || !RestoreMatrix(problem) || !kwinBack) {
        run.plain = plain;
        Stop(Back, "%s", text);
    }
    Say("%s", text);
    std::fflush(stderr);
    // Long enough to read, and to find the place to try again.
    const EndingWords words{_(Back), plain.reason, plain.advice, _(TryAgainWords)};
    if (ShowEnding(run.d, run.area, words, 30) == EndingChoice::Again)
        return true;
    End(Failed);
}
