/*
 * Decides from a table of transitions whether a step may come at a stage, and names the expected
 * step where it may not.
 */
#include "StepOrder.h"

bool NextStage(Stage stage, StepKind kind, Stage &next, const char *&expected) {
    // A refused step thus leaves the conversation at the stage it was in.
    next = stage;
    if (kind == StepKind::End) {
        next = Stage::Ended;
        return true;
    }
    // Each step after the one before it; "refuse" where anything of a
    // calibration is in place and not kept yet.
    const struct {
        Stage from;
        StepKind kind;
        // No row leads to Fitted, so "write" during Touching is refused until the caller sets that
        // stage.
        Stage to;
    } allowed[] = {{Stage::Started, StepKind::Panel, Stage::Identified},
                   {Stage::Identified, StepKind::Place, Stage::Placed},
                   {Stage::Placed, StepKind::Assume, Stage::Assumed},
                   {Stage::Assumed, StepKind::Write, Stage::Written},
                   {Stage::Assumed, StepKind::Touch, Stage::Touching},
                   {Stage::Touching, StepKind::Touch, Stage::Touching},
                   {Stage::Fitted, StepKind::Write, Stage::Written},
                   {Stage::Written, StepKind::Begin, Stage::Begun},
                   {Stage::Begun, StepKind::Keep, Stage::Ended},
                   {Stage::Begun, StepKind::Refuse, Stage::Ended},
                   {Stage::Written, StepKind::Refuse, Stage::Ended},
                   {Stage::Fitted, StepKind::Refuse, Stage::Ended},
                   {Stage::Touching, StepKind::Refuse, Stage::Ended},
                   {Stage::Assumed, StepKind::Refuse, Stage::Ended}};
    for (const auto &step : allowed)
        if (step.from == stage && step.kind == kind) {
            next = step.to;
            return true;
        }
    // The first row for the stage gives the name, so the rows' order matters: at Assumed it is
    // "write", not "touch" or "refuse". Ended has no rows and keeps "end".
    expected = "end";
    for (const auto &step : allowed)
        if (step.from == stage) {
            expected = StepName(step.kind);
            break;
        }
    return false;
}
