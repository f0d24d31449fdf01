#include "HelperStart.h"

#include "OwnPath.h"
#include "text/Translation.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZELCAL_PKEXEC
#error "ZELCAL_PKEXEC must name pkexec"
#endif

namespace {

constexpr const char *TextAgent = "/usr/bin/pkttyagent";

// polkit's text agent for this process, on its terminal, where it has one.
// pkexec would start one of its own, but as root, and polkit takes no
// answer from a helper whose user is not its agent's ("No session for
// cookie"). Waits until it has registered. Its pid, or -1.
pid_t StartTextAgent(int errors) {
    if (!isatty(STDIN_FILENO) || access(TextAgent, X_OK) != 0)
        return -1;
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    char process[32], notify[32];
    std::snprintf(process, sizeof process, "%d", static_cast<int>(getpid()));
    std::snprintf(notify, sizeof notify, "%d", ready[1]);
    char *arguments[] = {const_cast<char *>("pkttyagent"),
                         const_cast<char *>("--process"),
                         process,
                         const_cast<char *>("--notify-fd"),
                         notify,
                         nullptr};
    // What it and its helper say goes with pkexec's words.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
    pid_t pid;
    const bool started = posix_spawn(&pid, TextAgent, &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (started) {
        // The agent closes its end once it has registered, or when it ends.
        char byte;
        pollfd fd{ready[0], POLLIN, 0};
        while (poll(&fd, 1, 30000) > 0 && read(ready[0], &byte, 1) > 0) {
        }
    }
    close(ready[0]);
    return started ? pid : -1;
}

// Until the helper answers, what pkexec says is kept here rather than
// shown: it is the only word on why it could not start ("Not authorized",
// no agent), said again in one line of zelcal's own.
struct StartWords {
    char text[4096];
    std::size_t used;
};

void Keep(StartWords &words, const char *chunk, ssize_t got) {
    const std::size_t take =
        std::min(sizeof words.text - 1 - words.used, static_cast<std::size_t>(got));
    std::memcpy(words.text + words.used, chunk, take);
    words.used += take;
    words.text[words.used] = '\0';
}

// Waits for the helper's first line, keeping what comes on `errors`
// meanwhile; false where the helper ended first.
bool FirstAnswer(int answers, int errors, char *line, std::size_t size, StartWords &words) {
    words.used = 0;
    words.text[0] = '\0';
    bool errorsOpen = true;
    for (;;) {
        pollfd fds[2] = {{answers, POLLIN, 0}, {errors, POLLIN, 0}};
        if (poll(fds, errorsOpen ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (errorsOpen && fds[1].revents) {
            char chunk[512];
            const ssize_t got = read(errors, chunk, sizeof chunk);
            if (got <= 0)
                errorsOpen = false;
            else
                Keep(words, chunk, got);
        }
        if (fds[0].revents)
            return ReadAnswer(answers, line, size);
    }
}

// What is left of the words once all that said them have ended.
void KeepTheRest(int errors, StartWords &words) {
    pollfd rest{errors, POLLIN, 0};
    char chunk[512];
    ssize_t got;
    while (poll(&rest, 1, 0) > 0 && (got = read(errors, chunk, sizeof chunk)) > 0)
        Keep(words, chunk, got);
}

// Once the helper runs, what it says on its standard error is the user's
// to read: copied to zelcal's by a process of its own, which holds nothing
// else open, so that the helper still sees zelcal's end when zelcal ends.
void RelayErrors(int errors) {
    const pid_t relay = fork();
    if (relay != 0)
        return;
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != errors)
            close(fd);
    char chunk[512];
    for (;;) {
        const ssize_t got = read(errors, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (write(STDERR_FILENO, chunk, static_cast<std::size_t>(got)) < 0) {
        }
    }
    _exit(0);
}

// pkexec ends with 126 where the user dismissed the dialog, and with 127
// both where the password was wrong and where nothing could ask for it:
// only its words tell these apart.
HelperStart PkexecEnding(int status, const char *words) {
    if (!WIFEXITED(status))
        return HelperStart::Failed;
    if (WEXITSTATUS(status) == 126 || std::strstr(words, "Not authorized"))
        return HelperStart::Refused;
    if (WEXITSTATUS(status) == 127)
        return HelperStart::NoAgent;
    return HelperStart::Failed;
}

// The last line of what was said, without its line break.
const char *LastLine(char *words) {
    std::size_t length = std::strlen(words);
    while (length > 0 && words[length - 1] == '\n')
        words[--length] = '\0';
    const char *last = std::strrchr(words, '\n');
    return last ? last + 1 : words;
}

} // namespace

HelperStart StartHelper(const ApplyOptions &options, HelperLink &link, char *said,
                        std::size_t size) {
    said[0] = '\0';
    const bool root = geteuid() == 0;
    if (!root && access(ZELCAL_PKEXEC, X_OK) != 0)
        return HelperStart::NoPolkit;
    int steps[2], answers[2];
    if (pipe2(steps, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0)
        return HelperStart::Failed;
    const PathBuffer helper = RootPartPath();
    const char *arguments[8];
    int count = 0;
    if (!root)
        arguments[count++] = "pkexec";
    arguments[count++] = helper.text;
    arguments[count++] = "--serve";
    if (options.profile) {
        arguments[count++] = "--program";
        arguments[count++] = options.profile->programName;
    }
    arguments[count] = nullptr;

    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0)
        return HelperStart::Failed;
    const pid_t agent = root ? -1 : StartTextAgent(errors[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, steps[0], 0);
    posix_spawn_file_actions_adddup2(&actions, answers[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    const char *path = root ? helper.text : ZELCAL_PKEXEC;
    const int spawned = posix_spawn(&link.pid, path, &actions, nullptr,
                                    const_cast<char *const *>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(steps[0]);
    close(answers[1]);
    close(errors[1]);
    link.in = steps[1];
    link.out = answers[0];
    if (spawned != 0) {
        close(errors[0]);
        link.pid = -1;
        return HelperStart::Failed;
    }
    char line[8192];
    static StartWords words;
    const bool answered = FirstAnswer(link.out, errors[0], line, sizeof line, words);
    link.agent = agent;
    if (!answered || std::strcmp(line, "ready") != 0)
        EndTextAgent(link);
    if (answered && std::strcmp(line, "ready") == 0) {
        RelayErrors(errors[0]);
        close(errors[0]);
        return HelperStart::Ready;
    }
    if (answered && std::strncmp(line, "fail ", 5) == 0) {
        close(errors[0]);
        std::snprintf(said, size, "%s", line + 5);
        char ended[256];
        EndHelper(link, ended, sizeof ended);
        return HelperStart::Failed;
    }
    int status = 0;
    while (waitpid(link.pid, &status, 0) < 0 && errno == EINTR) {
    }
    link.pid = -1;
    KeepTheRest(errors[0], words);
    close(errors[0]);
    const HelperStart ending = root ? HelperStart::Failed : PkexecEnding(status, words.text);
    const char *last = LastLine(words.text);
    if (ending == HelperStart::Failed && *last)
        std::snprintf(said, size, _("the part of zelcal that runs as root did not start: %s"),
                      last);
    return ending;
}
