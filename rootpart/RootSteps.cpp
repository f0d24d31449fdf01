#include "RootSteps.h"

#include "CalibrationSteps.h"
#include "CheckWitness.h"
#include "KeepStep.h"
#include "MapTouches.h"
#include "PanelStep.h"
#include "PlaceStep.h"
#include "RootSession.h"
#include "StepReader.h"
#include "job/MonotonicClock.h"
#include "steps/StepOrder.h"

#include <unistd.h>

namespace {

// How long a caller may say nothing before the root part takes it for gone
// and puts back what it set: the whole check's countdown (each of its
// crosses has it) and half a minute, or, before a check, as much as a check
// with the usual countdown. Nobody can hold a calibration's lock, and the
// previous calibration out of effect, by saying nothing.
constexpr long SilenceMarginMs = 30000;
constexpr int UsualCheckSeconds = 15;

long SilenceAllowedMs() {
    const int seconds = session.checking ? session.checkSeconds : UsualCheckSeconds;
    return 1000L * seconds * CheckTargetCount + SilenceMarginMs;
}

// One step, in its turn; false where it was refused or failed.
bool Take(const Step &step) {
    switch (step.kind) {
    case StepKind::Panel:
        return Identify(step);
    case StepKind::Place:
        return Place(step);
    case StepKind::Assume:
        return Assume();
    case StepKind::Touch:
        return TakeTouch();
    case StepKind::Write:
        return Write(step);
    case StepKind::Begin:
        return Begin(step);
    case StepKind::Keep:
        return Keep();
    case StepKind::Refuse:
    case StepKind::End:
        // Whatever a check left that no touch confirmed goes back, before
        // the answer says how that went.
        return Refuse();
    }
    return false;
}

} // namespace

int ServeSteps(const PanelProfile *program, int in, std::FILE *out) {
    session = Session{};
    session.out = out;
    session.asked = program;
    session.stage = Stage::Started;
    session.lock = -1;
    session.guard = -1;
    Answer("ready");
    char line[StepLineMax + 1];
    for (;;) {
        const LineRead read =
            ReadStepLine(in, line, sizeof line, MonotonicMs() + SilenceAllowedMs());
        if (read == LineRead::Ended || read == LineRead::TimedOut)
            break;
        if (read == LineRead::TooLong) {
            Answer("fail a line longer than %zu bytes: nothing was done", StepLineMax);
            continue;
        }
        Step step{};
        char why[512];
        if (!ParseStep(line, step, why, sizeof why)) {
            Answer("fail %s: nothing was done", why);
            continue;
        }
        Stage next;
        const char *expected = "";
        if (!NextStage(session.stage, step.kind, next, expected)) {
            Answer("fail '%s' comes out of turn, '%s' is next: nothing was done",
                   StepName(step.kind), expected);
            continue;
        }
        if (step.kind == StepKind::Place && session.panel.udev && step.hasLibinput) {
            Answer("fail a rule takes no matrix of libinput's own: nothing was done");
            continue;
        }
        if (Take(step))
            session.stage = step.kind == StepKind::Touch && session.fitted ? Stage::Fitted : next;
        // After "keep" or "refuse", every step but "end" is refused, said
        // why, as one out of turn.
        if (step.kind == StepKind::End)
            break;
    }
    // Whatever a check left that no touch confirmed goes back, before the
    // guard is let go: the caller said "end", went, or said nothing for too
    // long.
    StopWitness();
    char said[4096];
    PutBackWhatIsLeft(said, sizeof said);
    if (session.touchesOpen)
        ClosePanelTouches(session.touches);
    if (session.guard >= 0)
        close(session.guard);
    return 0;
}
