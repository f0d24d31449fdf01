#include "AdministratorAsked.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZELCAL_PKCHECK
#error "ZELCAL_PKCHECK must name polkit's pkcheck"
#endif

namespace {

// When the process started, as the kernel counts it (the 22nd field of its
// stat), which polkit takes with its pid so that no other process that
// gets the pid later passes for it.
bool StartTime(pid_t pid, unsigned long long &start) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE *file = std::fopen(path, "r");
    if (!file)
        return false;
    char text[1024];
    const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    // The name, in parentheses, may hold anything: the fields follow its last.
    const char *after = std::strrchr(text, ')');
    if (!after)
        return false;
    int field = 2;
    for (const char *c = after + 1; *c; ++c)
        if (*c == ' ' && ++field == 22)
            return std::sscanf(c + 1, "%llu", &start) == 1;
    return false;
}

} // namespace

bool AdministratorAsked(char *why, std::size_t size) {
    why[0] = '\0';
    // Whom pkexec ran it for, as pkexec itself says; root's own run of it
    // has no one else to ask.
    const char *pkexecUid = std::getenv("PKEXEC_UID");
    char *end = nullptr;
    const unsigned long forUid = pkexecUid ? std::strtoul(pkexecUid, &end, 10) : getuid();
    if (pkexecUid && (!*pkexecUid || *end)) {
        std::snprintf(why, size, "pkexec named no user it ran it for");
        return false;
    }
    if (forUid == 0)
        return true;
    // That user's own process, the one that ran pkexec: where it went, the
    // process that inherits the root part (init, say) is no one to ask.
    const pid_t caller = getppid();
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/%d", static_cast<int>(caller));
    struct stat info;
    unsigned long long start = 0;
    if (stat(proc, &info) != 0 || !StartTime(caller, start) || info.st_uid != forUid) {
        std::snprintf(why, size, "the process that started it is gone");
        return false;
    }
    char subject[96];
    std::snprintf(subject, sizeof subject, "%d,%llu,%u", static_cast<int>(caller), start,
                  static_cast<unsigned>(info.st_uid));
    char *arguments[] = {const_cast<char *>("pkcheck"),
                         const_cast<char *>("--action-id"),
                         const_cast<char *>(UnseenPanelAction),
                         const_cast<char *>("--process"),
                         subject,
                         const_cast<char *>("--allow-user-interaction"),
                         nullptr};
    // Its words go to standard error, for the user to read; standard output
    // is the answers'.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    char *none[] = {nullptr};
    const int error = posix_spawn(&pid, ZELCAL_PKCHECK, &actions, nullptr, arguments, none);
    posix_spawn_file_actions_destroy(&actions);
    if (error) {
        std::snprintf(why, size, "cannot ask polkit (%s): %s", ZELCAL_PKCHECK,
                      std::strerror(error));
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    std::snprintf(why, size,
                  "the root part cannot read this panel's touches (they reach the X server alone), "
                  "so keeping its calibration needs an administrator's password, which was not "
                  "given");
    return false;
}
