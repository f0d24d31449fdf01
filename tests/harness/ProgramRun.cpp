#include "ProgramRun.h"

#include "WaitFor.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t NobodyId = 65534;

void DropToNobody() {
    if (geteuid() != 0)
        return;
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0)
        _exit(126);
}

void Drain(int fd, std::string &into) {
    if (fd < 0)
        return;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        into.append(buffer, static_cast<size_t>(got));
    }
}

ProgramEnd EndFromStatus(int status) {
    ProgramEnd end;
    if (WIFEXITED(status)) {
        end.exited = true;
        end.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

// Once the program has ended, everything it printed is in the pipes.
void CollectOutput(RunningProgram &program) {
    Drain(program.outFd, program.out);
    Drain(program.errFd, program.err);
    if (program.outFd >= 0)
        close(program.outFd);
    if (program.errFd >= 0)
        close(program.errFd);
    program.outFd = program.errFd = -1;
}

} // namespace

RunningProgram StartProgram(const std::string &path, const ProgramOptions &options) {
    RunningProgram program;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0)
        std::abort();

    program.pid = fork();
    if (program.pid < 0)
        std::abort();
    if (program.pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The program's own end of a pipe blocks, as a terminal would.
        fcntl(1, F_SETFL, 0);
        fcntl(2, F_SETFL, 0);
        if (options.standardErrorClosed)
            close(2);
        if (options.standardOutput == "closed") {
            close(1);
        } else if (!options.standardOutput.empty()) {
            int file = open(options.standardOutput.c_str(), O_WRONLY);
            if (file < 0)
                _exit(125);
            dup2(file, 1);
            close(file);
        }
        for (const std::string &variable : options.environment)
            putenv(const_cast<char *>(variable.c_str()));
        if (options.displayEmpty)
            setenv("DISPLAY", "", 1);
        else if (options.display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", options.display.c_str(), 1);
        if (options.fileSizeLimit != RLIM_INFINITY) {
            rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.unprivileged)
            DropToNobody();
        std::vector<char *> argv;
        for (const std::string &word : options.wrapper)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(const_cast<char *>(path.c_str()));
        for (const std::string &word : options.arguments)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    program.outFd = out[0];
    program.errFd = err[0];
    return program;
}

bool StillRunning(RunningProgram &program, ProgramEnd *end) {
    if (program.pid <= 0)
        return false;
    int status;
    pid_t done = waitpid(program.pid, &status, WNOHANG);
    if (done == 0)
        return true;
    if (done == program.pid && end)
        *end = EndFromStatus(status);
    program.pid = -1;
    CollectOutput(program);
    return false;
}

std::optional<ProgramEnd> WaitForEnd(RunningProgram &program, std::chrono::milliseconds limit) {
    ProgramEnd end;
    if (WaitFor([&] { return !StillRunning(program, &end); }, limit))
        return end;
    KillProgram(program);
    return std::nullopt;
}

void KillProgram(RunningProgram &program) {
    if (program.pid <= 0)
        return;
    kill(program.pid, SIGKILL);
    waitpid(program.pid, nullptr, 0);
    program.pid = -1;
    CollectOutput(program);
}

std::string StandardOutput(RunningProgram &program) {
    Drain(program.outFd, program.out);
    return program.out;
}

std::string StandardError(RunningProgram &program) {
    Drain(program.errFd, program.err);
    return program.err;
}

bool ReachableUnprivileged(const std::string &path) {
    pid_t pid = fork();
    if (pid == 0) {
        DropToNobody();
        _exit(access(path.c_str(), F_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
