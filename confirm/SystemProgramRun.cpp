/*
 * Finds a program in three fixed folders and runs it without a shell, its standard output gathered
 * through a pipe into the caller's buffer.
 */
#include "SystemProgramRun.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

bool SystemProgram(const char *name, char *path, std::size_t size) {
    for (const char *folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        std::snprintf(path, size, "%s/%s", folder, name);
        if (access(path, X_OK) == 0)
            return true;
    }
    return false;
}

bool Output(const char *path, const char *const *arguments, char *out, std::size_t size) {
    int pipes[2];
    // Close-on-exec keeps both ends out of the program; the copy made as its descriptor 1 does not
    // carry the flag.
    if (size == 0 || pipe2(pipes, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const bool started = posix_spawn(&pid, path, &actions, nullptr,
                                     const_cast<char *const *>(arguments), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // This process's write end must go before reading, or read would never see the end of the
    // output.
    close(pipes[1]);
    std::size_t used = 0;
    for (ssize_t got; started && used + 1 < size; used += static_cast<std::size_t>(got)) {
        got = read(pipes[0], out + used, size - 1 - used);
        if (got < 0 && errno == EINTR) {
            // Zero, as the loop adds `got` to `used` even after an interrupted read.
            got = 0;
            continue;
        }
        if (got <= 0)
            break;
    }
    out[used] = '\0';
    // Closed before the wait: a program with more to print than fits would otherwise block on a
    // full pipe, and waitpid with it.
    close(pipes[0]);
    int status = 0;
    while (started && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
