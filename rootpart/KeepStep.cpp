/*
 * Makes a checked calibration last across a restart, or puts the previous one back. The order
 * carries the safety of the step: the verdict on the check, the kept file or rule, the record of
 * the calibration confirmed, and only then the removal of the pending record. A failure at any of
 * these goes through PutBackBecause, which answers for the whole step.
 */
#include "KeepStep.h"

#include "CheckWitness.h"
#include "RootSession.h"
#include "RuleInRun.h"
#include "apply/KeptXorgConfig.h"
#include "confirm/KeptFiles.h"
#include "confirm/RecordedCalibration.h"
#include "job/CalibrationSource.h"
#include "job/FullFolder.h"
#include "state/StateFolder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The previous calibration back, said after `why`; false.
bool PutBackBecause(const char *why) {
    char back[4096];
    PutBackWhatIsLeft(back, sizeof back);
    Answer("fail %s; put the previous calibration back%s%s", why, back[0] ? ": " : "", back);
    return false;
}

} // namespace

bool Keep() {
    // Nothing is kept that the panel's own touches did not confirm, or,
    // where they cannot be read, an administrator.
    char why[8192];
    const bool confirmed =
        session.witnessed ? WitnessSawCheck(why, sizeof why) : session.adminGranted;
    // Only after the verdict, since a stopped witness reads no more touches.
    StopWitness();
    if (!confirmed)
        return PutBackBecause(why);
    const PanelProfile &profile = *session.profile;
    const Stack stack = session.options.udev ? Stack::Udev : Stack::X;
    char kept[PATH_MAX];
    KeptPathOf(profile, stack, kept, sizeof kept);
    int error = 0;
    ApplyProblem problem;
    if (stack == Stack::X) {
        Calibration calibration;
        InputDevice panel{};
        panel.name = session.panel.name;
        panel.hasLibinputMatrix = session.place.hasLibinput;
        std::memcpy(panel.libinputMatrix, session.place.libinput, sizeof panel.libinputMatrix);
        char *text = nullptr;
        std::size_t length = 0;
        // The stream grows `text` in memory, so nothing reaches the kept file unless the whole
        // configuration could be made. `text` and `length` are settled only once the stream is
        // closed, hence fclose before they are used; the buffer is then this function's to free.
        std::FILE *config = open_memstream(&text, &length);
        char layout[1024];
        const MappedMonitor monitor = Monitor(layout, sizeof layout);
        const bool made =
            config &&
            CalibrationOfBytes(session.options, session.written, "", calibration, problem) &&
            WriteKeptXorgConfig(config, panel, calibration, monitor, layout, problem);
        if (config)
            std::fclose(config);
        error = made ? WriteKeptConfiguration(profile, text, length) : EINVAL;
        std::free(text);
    } else {
        UdevPlan plan;
        // EINVAL only marks that no plan could be made; the message below prefers the words in
        // `problem` to the error's own. The plan is freed either way.
        error = PlanRule(session.written, plan, problem) ? WriteKeptRule(session.options, plan)
                                                         : EINVAL;
        FreeUdevPlan(plan);
    }
    char full[PATH_MAX + 32];
    if (error) {
        // The cap on the problem's text leaves room in `why` for a path of full length: 4095 and
        // 4000 characters, with the words around them, stay under 8192.
        std::snprintf(why, sizeof why, "could not keep it in %s: %.4000s%s", kept,
                      problem.text[0] ? problem.text : std::strerror(error),
                      FullFolderWords(kept, error, full, sizeof full));
        return PutBackBecause(why);
    }
    // Again reads this record back as the calibration confirmed, so it must hold the same bytes
    // the kept file was made from.
    if ((error = WriteConfirmedData(profile.programName, session.written))) {
        std::snprintf(why, sizeof why,
                      "could not write the record of the calibration confirmed in "
                      "%s: %s%s",
                      StateFolderPath(), std::strerror(error),
                      error == ENOSPC || error == EDQUOT ? " (it is full)" : "");
        return PutBackBecause(why);
    }
    // Last of the steps that can fail: until it is done, the record still says what to put back.
    if ((error = RemovePendingCalibration(profile.programName))) {
        std::snprintf(why, sizeof why, "could not remove the record of the check in %s: %s",
                      StateFolderPath(), std::strerror(error));
        return PutBackBecause(why);
    }
    char others[2048];
    // Left until nothing can fail any more, so that a calibration that is not kept leaves the
    // others as they were. What it reports is added to the answer and does not change the outcome.
    TakeOthersOutOfEffect(profile, stack, others, sizeof others);
    Answer("ok wrote %s%s%s", kept, others[0] ? "; " : "", others);
    return true;
}
