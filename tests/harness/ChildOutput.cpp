/*
 * Runs a command in a forked child and gathers what it prints through a pipe, which is read to its
 * end before the child is waited for: a child with more to write than the pipe holds would
 * otherwise never end.
 */
#include "ChildOutput.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

std::string ChildOutput(int fd, pid_t pid, int &status) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    status = 0;
    waitpid(pid, &status, 0);
    return text;
}

std::string CommandOutput(const std::vector<std::string> &command,
                          const std::vector<std::string> &environment, bool *succeeded) {
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        unsetenv("LD_PRELOAD");
        for (const std::string &variable : environment)
            putenv(const_cast<char *>(variable.c_str()));
        std::vector<char *> argv;
        for (const std::string &word : command)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent's copy of the write end has to go before reading: while it is open, read() never
    // reports the end and ChildOutput would not return.
    close(out[1]);
    int status = 0;
    const std::string text = ChildOutput(out[0], pid, status);
    if (succeeded)
        *succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return text;
}
