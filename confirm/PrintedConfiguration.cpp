/*
 * Runs ApplyToPanel on a copy of the options with printConfig set, its output caught in a memory
 * stream that becomes the caller's text.
 */
#include "PrintedConfiguration.h"

#include "apply/Application.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstdlib>

bool KeptConfigurationText(Display *d, const ApplyOptions &options, const Calibration &calibration,
                           char *&text, std::size_t &length, ApplyProblem &problem) {
    text = nullptr;
    length = 0;
    std::FILE *config = open_memstream(&text, &length);
    if (!config)
        return Refuse(problem, _("out of memory"));
    ApplyOptions printing = options;
    printing.printConfig = true;
    Application done;
    const bool printed = ApplyToPanel(d, printing, calibration, config, done, problem);
    // Closed before `text` is read or freed: open_memstream settles the pointer and length only on
    // a flush or close.
    std::fclose(config);
    if (!printed) {
        std::free(text);
        text = nullptr;
    }
    return printed;
}
