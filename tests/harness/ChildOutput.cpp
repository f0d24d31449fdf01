/*
 * Drains the descriptor before waiting, so a child with much output cannot block on a full pipe
 * meanwhile.
 */
#include "ChildOutput.h"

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
