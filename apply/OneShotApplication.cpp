/*
 * Runs a single application from start to exit: ApplyToPanel does the work, and what follows only
 * reports it. Every path ends the process, so nothing returns to the caller.
 */
#include "OneShotApplication.h"

#include "Application.h"
#include "PanelRange.h"
#include "XorgConfigText.h"
#include "job/Messages.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstdlib>

void ApplyOnX(Display *d, const ApplyOptions &options, const Calibration &calibration,
              bool standardOutputOpen) {
    ApplyProblem problem;
    Application done;
    if (!ApplyToPanel(d, options, calibration, stdout, done, problem))
        Fail("%s", problem.text);
    // ApplyToPanel has already written the configuration to stdout; leaving here keeps the
    // --verbose lines out of it.
    if (options.printConfig) {
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }
    if (options.verbose) {
        char numbers[MatrixTextSize];
        // FormatMatrix rounds to single precision, so these are the numbers the device property
        // holds.
        FormatMatrix(done.matrix, numbers);
        const InputDevice &panel = done.panel;
        char range[512];
        DescribeRawRange(d, panel, range, sizeof range);
        std::printf(_("%s: device '%s' (id %d), %s\n"), Me, PrintableText(panel.name).text,
                    panel.id, range);
        std::printf(_("%s: area: %s\n"), Me, done.layout);
        std::printf(_("%s: matrix %s from %s\n"), Me, numbers, calibration.source);
    }
    FinishStandardOutput(standardOutputOpen);
    std::exit(Applied);
}
