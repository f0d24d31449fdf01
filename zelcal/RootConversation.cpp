#include "RootConversation.h"

#include "ByHandCommands.h"
#include "HelperStart.h"
#include "ProgramAsUser.h"
#include "job/Messages.h"
#include "job/SessionCompositor.h"
#include "mapping/ServerSurvey.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstring>

// The answer's words after "ok "; stops on any other answer, or none. A
// step refused before anything was changed changed nothing; after, the
// root part puts back what it wrote before the line says so.
const char *Asked(const Step &step, char *answer, std::size_t size) {
    const char *title = step.kind == StepKind::Panel || step.kind == StepKind::Place ? NotStarted
                        : step.kind == StepKind::Assume                              ? Stays
                                                                                     : Back;
    char line[StepLineMax + 1];
    if (!FormatStep(step, line, sizeof line))
        Stop(title, _("the %s step does not fit a line: the calibration in effect stays as it was"),
             StepName(step.kind));
    if (!Send(run.helper, line, answer, size))
        Stop(NotKept,
             _("the part of zelcal that runs as root ended unasked; the calibration last confirmed "
               "comes back"));
    // The root part's own words stay English: it runs as root from what
    // pkexec passes, not in the user's session, and they reach the user
    // inside this line.
    if (std::strncmp(answer, "fail ", 5) == 0)
        Stop(title, "%s", answer + 5);
    if (std::strncmp(answer, "ok", 2) != 0)
        Stop(title, _("the part of zelcal that runs as root answered '%s' to '%s'"), answer, line);
    return answer[2] ? answer + 3 : answer + 2;
}

bool Tried(StepKind kind, char *answer, std::size_t size, const char *&said) {
    Step step{};
    step.kind = kind;
    char line[StepLineMax + 1];
    FormatStep(step, line, sizeof line);
    if (!Send(run.helper, line, answer, size))
        Stop(NotKept,
             _("the part of zelcal that runs as root ended unasked; the calibration last confirmed "
               "comes back"));
    if (std::strncmp(answer, "fail ", 5) == 0) {
        said = answer + 5;
        return false;
    }
    said = answer[2] ? answer + 3 : answer + 2;
    return true;
}

const char *Asked(StepKind kind, char *answer, std::size_t size) {
    Step step{};
    step.kind = kind;
    return Asked(step, answer, size);
}

void StartRootPart() {
    char said[8192];
    char instead[4096];
    bool sure;
    const PanelProfile &program = ProgramAsUser(run.options, run.panel, sure);
    ByHandCommands(program, sure, run.panel.name, run.options.udev, instead, sizeof instead);
    switch (StartHelper(run.options, run.helper, said, sizeof said)) {
    case HelperStart::Ready:
        return;
    case HelperStart::NoPolkit:
        Stop(NotStarted, _("there is no polkit here (pkexec) to ask for root; instead, %s"),
             instead);
    case HelperStart::NoAgent:
        Stop(NotStarted,
             _("no polkit agent answers to ask for the password (no desktop session): start zelcal "
               "from a terminal, where polkit asks for it; or %s"),
             instead);
    case HelperStart::Refused:
        Stop(Stays, _("authentication refused or cancelled: the calibration in effect stays as it "
                      "was"));
    case HelperStart::Failed:
        Stop(NotStarted, "%s",
             said[0] ? said : _("the part of zelcal that runs as root did not start"));
    }
}

void Identify() {
    Step step{};
    step.kind = StepKind::Panel;
    step.udev = run.options.udev;
    // A kernel device is named by its node alone: the root part reads its
    // name itself.
    if (std::strlen(run.panel.node) >= sizeof step.node ||
        (!run.panel.node[0] && std::strlen(run.panel.name) > PanelNameMax))
        Stop(NotStarted,
             _("the panel's name or node is too long to be written in a configuration"));
    std::snprintf(step.node, sizeof step.node, "%.39s", run.panel.node);
    std::snprintf(step.name, sizeof step.name, "%.200s", run.panel.name);
    char answer[8192];
    const char *said = Asked(step, answer, sizeof answer);
    // A serial panel's administrator was asked through the agent, where
    // polkit needed one: it has done its part.
    EndTextAgent(run.helper);
    char program[32];
    int used = 0;
    if (std::sscanf(said, "%31s%n", program, &used) != 1 ||
        !(run.profile = CalibrationNamed(program)))
        Stop(NotStarted, _("the part of zelcal that runs as root chose no program ('%s')"), said);
    said += used;
    CalibData numbers{};
    MapNumbers map{};
    int more = 0;
    run.confirmedMap.reset();
    if (run.profile->wholeMap && std::sscanf(said, " %lf %lf %lf %lf %lf %lf%n", &map[0], &map[1],
                                             &map[2], &map[3], &map[4], &map[5], &more) == 6) {
        run.confirmed.reset();
        run.confirmedMap = map;
    } else if (!run.profile->wholeMap &&
               std::sscanf(said, " %d %d %d %d %d%n", &numbers[0], &numbers[1], &numbers[2],
                           &numbers[3], &numbers[4], &more) == 5) {
        run.confirmed = numbers;
    } else if (std::sscanf(said, " none%n", &more) == 0 && more > 0) {
        run.confirmed.reset();
    } else {
        Stop(NotStarted, _("the part of zelcal that runs as root answered '%s' to 'panel'"), said);
    }
    said += more;
    // The matrix a check that ended early found, which its put-back sets
    // again on X.
    float *m = run.recoveredMatrix;
    run.hasRecoveredMatrix =
        std::sscanf(said, " matrix %f %f %f %f %f %f %f %f %f%n", &m[0], &m[1], &m[2], &m[3], &m[4],
                    &m[5], &m[6], &m[7], &m[8], &(more = 0)) == 9;
    if (run.hasRecoveredMatrix)
        said += more;
    if (*said == ' ' && said[1]) {
        run.recovered = true;
        Say("%s", said + 1);
    }
    run.options.profile = run.profile;
}

void Place() {
    ServerSurvey survey{};
    SurveyRequest request;
    request.program = run.profile->programName;
    request.names = true;
    request.outputs = true;
    SurveyServer(run.d, request, survey);
    ApplyProblem problem;
    const bool mapped = MonitorOfPanel(survey.layout, run.options, run.monitor, run.layout,
                                       sizeof run.layout, problem);
    FreeServerSurvey(survey);
    if (!mapped)
        Stop(Stays, "%s", problem.text);
    run.area = run.monitor.place.area;
    Step step{};
    step.kind = StepKind::Place;
    const CalibrationPlace &place = run.monitor.place;
    step.screenWidth = place.screenWidth;
    step.screenHeight = place.screenHeight;
    step.area = place.area;
    step.rotation = run.monitor.rotation;
    step.monitors = place.monitors;
    step.reason = static_cast<int>(place.reason);
    step.asked = run.options.output != nullptr;
    // A name the root part would not take is said by its place alone.
    if (MonitorNameFits(place.name))
        std::snprintf(step.monitor, sizeof step.monitor, "%.63s", place.name);
    // Seen here, in the session: the root part has none to look at.
    step.compositor = SessionCompositor(run.d);
    step.hasLibinput = !run.options.udev && run.panel.hasLibinputMatrix;
    std::memcpy(step.libinput, run.panel.libinputMatrix, sizeof step.libinput);
    char answer[256];
    Asked(step, answer, sizeof answer);
}
