#pragma once

#include <cstddef>
#include <sys/types.h>

// zelcal's line to its part that runs as root (zelcal-root-part, see
// steps/StepLine.h): the steps on its standard input, one answer's line
// each on its standard output.
struct HelperLink {
    pid_t pid = -1;
    int in = -1;  // its standard input: the steps
    int out = -1; // its standard output: the answers
    // polkit's text agent, on zelcal's terminal, where zelcal started one:
    // kept until the panel is known, since a panel whose touches the root
    // part cannot read needs an administrator's password once more.
    pid_t agent = -1;
};

// Sends one step without waiting for its answer, which comes on `out`;
// false where the helper has ended.
bool SendOnly(HelperLink &link, const char *step);

// polkit's text agent ended, where one runs.
void EndTextAgent(HelperLink &link);

// A line from `fd`, without its line break, a byte at a time: nothing read
// past it, for the next. False at the end.
bool ReadAnswer(int fd, char *line, std::size_t size);

// Sends one step and reads its answer's line, without its line break;
// false where the helper ended instead, which then ends the line.
bool Send(HelperLink &link, const char *step, char *answer, std::size_t size);

// Says "end", on which the root part puts back whatever no touch confirmed,
// and waits for it to end. False, with what it could not put back in
// `said`, where it says so; true where nothing was left to put back, or
// the line had ended already.
bool EndHelper(HelperLink &link, char *said, std::size_t size);
