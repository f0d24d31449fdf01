/*
 * Launches X servers for tests, and gives test servers their detached setup, private folders and
 * shutdown. StartXServer forks, and the child detaches itself and becomes the server, while the
 * parent reads the display number from a pipe and returns it with the pid. The caller then owns
 * that process and passes the pid to EndTestServer.
 */
#include "XServerStart.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string &server, const std::string &what) {
    std::fprintf(stderr, "cannot start %s: %s\n", server.c_str(), what.c_str());
    std::abort();
}

} // namespace

void BecomeTestServer() {
    int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(quiet, 2);
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

StartedServer StartXServer(const std::vector<std::string> &command, const std::string &hint,
                           const std::vector<std::string> &environment) {
    const std::string &name = command.at(0);
    int ready[2];
    if (pipe(ready) != 0)
        Fail(name, "pipe");
    // The pipe's write end keeps its number through fork and exec, so the server can be told it as
    // plain text.
    std::string fd = std::to_string(ready[1]);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(name.c_str()));
    argv.push_back(const_cast<char *>("-displayfd"));
    argv.push_back(const_cast<char *>(fd.c_str()));
    for (std::size_t i = 1; i < command.size(); ++i)
        argv.push_back(const_cast<char *>(command[i].c_str()));
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        Fail(name, "fork");
    if (pid == 0) {
        close(ready[0]);
        BecomeTestServer();
        // putenv keeps the pointer itself, which is enough here as the strings live until execvp
        // replaces the process.
        for (const std::string &variable : environment)
            putenv(const_cast<char *>(variable.c_str()));
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's copy closed, a server that dies leaves the pipe at its end, and read
    // returns 0 at once instead of poll waiting out the minute.
    close(ready[1]);

    // The server writes its display number once it accepts connections.
    std::string number;
    for (;;) {
        pollfd wait{ready[0], POLLIN, 0};
        int polled = poll(&wait, 1, 60000);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            Fail(name, "no display number within a minute; " + hint);
        char c;
        if (read(ready[0], &c, 1) <= 0)
            Fail(name, "it ended before it was ready; " + hint);
        // The newline ends the number: "12\n" becomes display ":12".
        if (c == '\n')
            break;
        number += c;
    }
    close(ready[0]);
    return {pid, ":" + number};
}

std::string MakeServerFolder(const char *kind) {
    std::string templ = std::string("/tmp/zelcal-") + kind + ".XXXXXX";
    if (!mkdtemp(templ.data()))
        Fail(kind, std::string("no folder of its own: ") + std::strerror(errno));
    return templ;
}

void EndTestServer(pid_t &pid) {
    // A pid of -1 given to kill would signal every process the caller may signal, so a server
    // already ended is passed over.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

void RemoveServerFolder(std::string &dir) {
    if (!dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    dir.clear();
}
