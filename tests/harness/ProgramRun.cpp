/*
 * Runs a program as a child with its output in pipes and, on request, a terminal of its own where
 * a second child types the password. StartProgram gives a RunningProgram that the other functions
 * poll, read, wait for or kill. The reading ends do not block, so output can be taken at any time.
 * Once the end is noticed, the rest is collected, the descriptors are closed and the pid becomes
 * -1, and later calls return the kept text.
 */
#include "ProgramRun.h"

#include "WaitFor.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <initializer_list>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Counts the English and the German prompt anywhere in the text: "Password: \nPassword: " gives 2.
std::size_t PasswordPromptsIn(const std::string &shown) {
    std::size_t prompts = 0;
    for (const char *prompt : {"Password:", "Passwort:"})
        for (std::size_t at = shown.find(prompt); at != std::string::npos;
             at = shown.find(prompt, at + 1))
            ++prompts;
    return prompts;
}

namespace {

constexpr uid_t NobodyId = 65534;

// For a forked child only: it cannot be undone, and a failure ends the process. Without root there
// is nothing to drop.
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
        // Covers both the end of the output and a pipe that is merely empty for now, which gives
        // -1 as it does not block.
        if (got <= 0)
            return;
        into.append(buffer, static_cast<size_t>(got));
    }
}

void BecomeUser(const std::string &name) {
    // After DropToNobody the process is no longer root, so `unprivileged` wins over a named user.
    if (name.empty() || geteuid() != 0)
        return;
    const passwd *user = getpwnam(name.c_str());
    if (!user || initgroups(name.c_str(), user->pw_gid) != 0 || setgid(user->pw_gid) != 0 ||
        setuid(user->pw_uid) != 0)
        _exit(126);
}

// An agent asking for a password turns the echo off after its prompt, and
// throws away what was typed before: the typist waits for that, as a person
// reads the prompt first. The slave's side is looked at briefly, so that
// the terminal still goes away with the program.
void WaitForEchoOff(int terminal) {
    const int peer = ioctl(terminal, TIOCGPTPEER, O_RDWR | O_NOCTTY);
    if (peer < 0)
        return;
    // If the echo is still on after a minute, the typist goes ahead and answers anyway.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    termios modes{};
    while (tcgetattr(peer, &modes) == 0 && (modes.c_lflag & ECHO) &&
           std::chrono::steady_clock::now() < deadline)
        usleep(5000);
    close(peer);
}

// The typist: copies what the terminal shows to `transcript`, and answers
// each password prompt there. Ends when the terminal is gone.
[[noreturn]] void Type(int terminal, int transcript, const std::string &password) {
    std::string shown;
    std::size_t answered = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            _exit(0);
        shown.append(buffer, static_cast<std::size_t>(got));
        if (write(transcript, buffer, static_cast<std::size_t>(got)) < 0) {
        }
        // Counts over all the text so far, so a prompt split between two reads, "Passw" and
        // "ord:", is still found. With two prompts shown and one answered, one more line is typed.
        for (const std::size_t prompts = PasswordPromptsIn(shown); answered < prompts; ++answered) {
            WaitForEchoOff(terminal);
            const std::string line = password + "\n";
            if (write(terminal, line.data(), line.size()) < 0) {
            }
        }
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
    Drain(program.terminalFd, program.terminal);
    if (program.outFd >= 0)
        close(program.outFd);
    if (program.errFd >= 0)
        close(program.errFd);
    if (program.terminalFd >= 0)
        close(program.terminalFd);
    // Makes later drains return at once and keeps a second call from closing descriptors that by
    // then may belong to something else.
    program.outFd = program.errFd = program.terminalFd = -1;
}

} // namespace

RunningProgram StartProgram(const std::string &path, const ProgramOptions &options) {
    RunningProgram program;
    int out[2], err[2];
    // Close-on-exec keeps these pipes out of other programs the test starts; the dup2 calls below
    // give the child copies without that flag.
    if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0)
        std::abort();

    int terminal = -1;
    if (options.terminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
            std::abort();
    }

    program.pid = fork();
    if (program.pid < 0)
        std::abort();
    if (program.pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        if (terminal >= 0) {
            // Its end of the terminal by the kernel's own hand: umockdev's
            // preload, which the test runs under, takes opens of /dev.
            setsid();
            in = ioctl(terminal, TIOCGPTPEER, O_RDWR);
            if (in < 0 || ioctl(in, TIOCSCTTY, 0) != 0)
                _exit(125);
            close(terminal);
        }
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
            // Opened before the ids are dropped, so the file may be one that the program's user
            // could not open itself.
            int file = open(options.standardOutput.c_str(), O_WRONLY);
            if (file < 0)
                _exit(125);
            dup2(file, 1);
            close(file);
        }
        // In English, whatever the language of the shell the tests run
        // from, unless the test names another in the environment.
        for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"})
            unsetenv(variable);
        setenv("LANG", "C", 1);
        // putenv keeps the pointer; the strings live in `options`, which the child holds until it
        // executes. DISPLAY is set after these, so an entry for it here has no effect.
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
        BecomeUser(options.user);
        std::vector<char *> argv;
        // The wrapper's words go first: a wrapper of "env", "-i" runs "env -i PATH ARGUMENTS", and
        // it is then the wrapper that execvp looks up.
        for (const std::string &word : options.wrapper)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(const_cast<char *>(path.c_str()));
        for (const std::string &word : options.arguments)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Done before the typist is forked, so it inherits no writing end of the program's output.
    close(out[1]);
    close(err[1]);
    program.outFd = out[0];
    program.errFd = err[0];
    if (terminal >= 0) {
        int transcript[2];
        if (pipe2(transcript, O_CLOEXEC | O_NONBLOCK) != 0)
            std::abort();
        const pid_t typist = fork();
        if (typist == 0) {
            close(transcript[0]);
            fcntl(transcript[1], F_SETFL, 0);
            Type(terminal, transcript[1], options.password);
        }
        close(transcript[1]);
        // Leaves the typist as the holder of the terminal's master side.
        close(terminal);
        program.terminalFd = transcript[0];
    }
    return program;
}

// Reaps the program when it has ended, so `end` is filled by that one call; later calls return
// false and leave it alone.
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
    // The output up to the kill is still collected, so a test can report it.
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

// Returns all output since the start, not just what is new. Reading also makes room in the pipe,
// so a program blocked on a full one can go on.
std::string StandardOutput(RunningProgram &program) {
    Drain(program.outFd, program.out);
    return program.out;
}

std::string StandardError(RunningProgram &program) {
    Drain(program.errFd, program.err);
    return program.err;
}

std::string TerminalText(RunningProgram &program) {
    Drain(program.terminalFd, program.terminal);
    return program.terminal;
}

// Tests in a child because the ids cannot be taken back. Reaching the path needs search permission
// on each folder above it, which root would not notice missing.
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
