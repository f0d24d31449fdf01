#include "StepReader.h"

LineRead ReadStepLine(std::FILE *in, char *line, std::size_t size) {
    std::size_t used = 0;
    bool tooLong = false;
    for (;;) {
        const int c = std::getc(in);
        if (c == EOF) {
            // A last line without its line break is no step: zelcal ends
            // each.
            return LineRead::Ended;
        }
        if (c == '\n')
            break;
        if (used + 1 < size)
            line[used++] = static_cast<char>(c);
        else
            tooLong = true;
    }
    line[used] = '\0';
    return tooLong ? LineRead::TooLong : LineRead::Whole;
}
