#include "ProgramRun.h"

#include "WaitFor.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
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

std::string ReadWhole(const std::string &path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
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

} // namespace

RunningProgram StartProgram(const std::string &path, const ProgramOptions &options) {
    RunningProgram program;
    char dir[] = "/tmp/zelcal-run.XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    chmod(dir, 0777);
    program.outputDir = dir;
    std::string out = program.outputDir + "/stdout";
    std::string err = program.outputDir + "/stderr";

    program.pid = fork();
    if (program.pid < 0)
        std::abort();
    if (program.pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(in, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (options.display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", options.display.c_str(), 1);
        if (options.fileSizeLimit != RLIM_INFINITY) {
            rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.unprivileged)
            DropToNobody();
        execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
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
}

std::string StandardOutput(const RunningProgram &program) {
    return ReadWhole(program.outputDir + "/stdout");
}

std::string StandardError(const RunningProgram &program) {
    return ReadWhole(program.outputDir + "/stderr");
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
