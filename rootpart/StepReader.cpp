#include "StepReader.h"

#include "CheckWitness.h"
#include "job/MonotonicClock.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

// Waits for `fd` to be readable until `deadline`, reading the panel
// meanwhile where the check watches it; false where the time ran out.
bool Readable(int fd, long deadline) {
    for (;;) {
        const long left = deadline - MonotonicMs();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{fd, POLLIN, 0}, {WitnessFd(), POLLIN, 0}};
        const int count = fds[1].fd >= 0 ? 2 : 1;
        // A panel plugged in again is looked for now and then.
        const int wait = static_cast<int>(WitnessWaiting() && left > 250 ? 250 : left);
        const int ready = poll(fds, count, wait);
        if (ready < 0 && errno != EINTR)
            return true; // the read says what is wrong
        if (count == 2 && fds[1].revents)
            WitnessTouches();
        else if (WitnessWaiting())
            WitnessTouches();
        if (ready > 0 && fds[0].revents)
            return true;
    }
}

} // namespace

bool AwaitCaller(int fd, long deadline) {
    return Readable(fd, deadline);
}

LineRead ReadStepLine(int fd, char *line, std::size_t size, long deadline) {
    std::size_t used = 0;
    bool tooLong = false;
    for (;;) {
        if (!Readable(fd, deadline))
            return LineRead::TimedOut;
        char c;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A last line without its line break is no step: zelcal ends each.
        if (got <= 0)
            return LineRead::Ended;
        if (c == '\n')
            break;
        if (used + 1 < size)
            line[used++] = c;
        else
            tooLong = true;
    }
    line[used] = '\0';
    return tooLong ? LineRead::TooLong : LineRead::Whole;
}
