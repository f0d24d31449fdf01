/*
 * Runs a program as a child with two pipes in place of its standard input and output, and talks to
 * it line by line. The descriptors and the pid handed back in a RootPartLine are the only state.
 * The calls after the start share them: bytes go into one pipe, answers are read from the other,
 * and ending the line closes the input before it waits.
 */
#include "RootPartLine.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

RootPartLine StartRootPart(const std::string &program, const std::vector<std::string> &arguments,
                           const std::vector<std::string> &environment, const std::string &user) {
    // A root part that died says so in the answers, not by ending the test.
    signal(SIGPIPE, SIG_IGN);
    RootPartLine line;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        std::abort();
    line.pid = fork();
    if (line.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The child must not keep the write end of its own input, or closing `steps` in the test
        // would never reach it as end of file.
        close(in[1]);
        close(out[0]);
        // putenv() keeps the pointer and copies nothing, so the strings must live until execv();
        // `environment` does.
        for (const std::string &variable : environment)
            putenv(const_cast<char *>(variable.c_str()));
        std::vector<char *> argv;
        std::string path = program;
        if (!user.empty()) {
            const passwd *who = getpwnam(user.c_str());
            // Groups come before the user: after setuid() to an ordinary user, initgroups() and
            // setgid() would be refused.
            if (!who || initgroups(user.c_str(), who->pw_gid) != 0 || setgid(who->pw_gid) != 0 ||
                setuid(who->pw_uid) != 0)
                _exit(126);
            // The user's own process stays its parent, as zelcal does, and
            // ends as it does.
            const pid_t pkexec = fork();
            if (pkexec < 0)
                _exit(126);
            if (pkexec > 0) {
                close(0);
                close(1);
                int status = 0;
                while (waitpid(pkexec, &status, 0) < 0 && errno == EINTR) {
                }
                // A signal becomes an ordinary status here, as in a shell: SIGKILL, 9, gives 137.
                // Without a `user`, EndRootPart sees the signal itself and gives -1.
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
            path = "/usr/bin/pkexec";
            argv.push_back(const_cast<char *>("pkexec"));
            argv.push_back(const_cast<char *>(program.c_str()));
        } else {
            argv.push_back(const_cast<char *>("zelcal-root-part"));
        }
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    // With the test's own copy of the write end closed, NextAnswer reads end of file once the
    // processes holding it are gone.
    close(in[0]);
    close(out[1]);
    line.steps = in[1];
    line.answers = out[0];
    return line;
}

std::string NextAnswer(RootPartLine &line) {
    std::string text;
    for (;;) {
        // The two minutes start again with each byte, so they limit silence and not the length of
        // a line.
        pollfd fd{line.answers, POLLIN, 0};
        const int ready = poll(&fd, 1, 120000);
        if (ready < 0 && errno == EINTR)
            continue;
        // One byte per read leaves what follows the line break in the pipe for the next call, as
        // nothing is buffered here.
        char c;
        if (ready <= 0 || read(line.answers, &c, 1) != 1)
            return text.empty() ? "(nothing)" : text;
        if (c == '\n')
            return text;
        text += c;
    }
}

bool SendToRootPart(RootPartLine &line, const std::string &bytes) {
    return line.steps >= 0 &&
           write(line.steps, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string SayToRootPart(RootPartLine &line, const std::string &bytes) {
    if (!SendToRootPart(line, bytes))
        return "(not written)";
    return NextAnswer(line);
}

// The input closes first because the wait has no time limit, and the answers stay open until the
// child has ended, so its last writes still find a reader. A second call waits for nothing and
// returns 0.
int EndRootPart(RootPartLine &line) {
    if (line.steps >= 0)
        close(line.steps);
    line.steps = -1;
    int status = 0;
    if (line.pid > 0)
        while (waitpid(line.pid, &status, 0) < 0 && errno == EINTR) {
        }
    line.pid = -1;
    if (line.answers >= 0)
        close(line.answers);
    line.answers = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
