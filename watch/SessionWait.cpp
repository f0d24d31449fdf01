#include "SessionWait.h"

#include "job/Messages.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

namespace {

// The session's signals end the watcher with status 0, at once, whatever it
// is doing: even in the middle of a round trip to a server another client
// has grabbed, which answers nothing until the grab ends. Only while it
// waits for the next change does it end through exit(), as a program ends
// normally; anywhere else nothing is left to finish that _exit() would cut.
volatile sig_atomic_t waitingForChanges = 0;
volatile sig_atomic_t endAsked = 0;

void EndOnSignal(int) {
    if (!waitingForChanges)
        _exit(Applied);
    endAsked = 1;
}

sigset_t SessionSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void EndOnSessionSignals() {
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// poll() until a descriptor is ready or `timeoutMs` has passed; a session's
// signal meanwhile ends the watcher. The signals are held from the moment
// the flag is set until ppoll() lets them in, so none can slip between the
// two and leave the watcher asleep.
int WaitForChanges(pollfd *fds, int count, int timeoutMs) {
    const sigset_t signals = SessionSignals();
    sigset_t open;
    sigprocmask(SIG_BLOCK, &signals, &open);
    waitingForChanges = 1;
    timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    int polled = ppoll(fds, count, timeoutMs < 0 ? nullptr : &timeout, &open);
    int error = errno;
    waitingForChanges = 0;
    sigprocmask(SIG_SETMASK, &open, nullptr);
    if (endAsked)
        std::exit(Applied);
    errno = error;
    return polled;
}
