#include "KeepStep.h"

#include "RootSession.h"
#include "RuleInRun.h"
#include "apply/KeptXorgConfig.h"
#include "confirm/KeptFiles.h"
#include "confirm/RecordedCalibration.h"
#include "job/CalibrationSource.h"
#include "state/StateFolder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool Keep() {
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
        error = PlanRule(session.written, plan, problem) ? WriteKeptRule(session.options, plan)
                                                         : EINVAL;
        FreeUdevPlan(plan);
    }
    if (!error)
        error = WriteConfirmedData(profile.programName, session.written);
    if (!error)
        error = RemovePendingCalibration(profile.programName);
    if (error) {
        char back[4096];
        PutBackWhatIsLeft(back, sizeof back);
        Answer("fail could not keep it in %s: %s; put the previous calibration back%s%s", kept,
               problem.text[0] ? problem.text : std::strerror(error), back[0] ? ": " : "", back);
        return false;
    }
    char others[2048];
    TakeOthersOutOfEffect(profile, stack, others, sizeof others);
    Answer("ok wrote %s%s%s", kept, others[0] ? "; " : "", others);
    return true;
}
