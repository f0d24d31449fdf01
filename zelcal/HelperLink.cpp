/*
 * Carries steps to the root part and its answers back, strictly one line for one line. Send closes
 * the link when either direction fails, and EndHelper says the last step and waits for the
 * process. A closed link has -1 in its fields, which makes closing it again harmless. An answer
 * owed to SendOnly has to be read before the next Send, which would otherwise take it for its own.
 */
#include "HelperLink.h"

#include "steps/StepLine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

bool ReadAnswer(int fd, char *line, std::size_t size) {
    std::size_t used = 0;
    for (;;) {
        char c;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (c == '\n')
            break;
        // A longer line is cut, but read to its end so the next answer starts clean: with a size
        // of 4, "ready" gives "rea".
        if (used + 1 < size)
            line[used++] = c;
    }
    line[used] = '\0';
    return true;
}

namespace {

void Close(HelperLink &link) {
    // Closed before the wait, as the end of its input is what tells the helper to end; its output
    // stays open until it has.
    if (link.in >= 0)
        close(link.in);
    link.in = -1;
    if (link.pid > 0)
        while (waitpid(link.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    link.pid = -1;
    if (link.out >= 0)
        close(link.out);
    link.out = -1;
}

} // namespace

bool SendOnly(HelperLink &link, const char *step) {
    // Room for the line break and the closing null.
    char line[StepLineMax + 2];
    const int length = std::snprintf(line, sizeof line, "%s\n", step);
    return link.in >= 0 && write(link.in, line, static_cast<std::size_t>(length)) == length;
}

void EndTextAgent(HelperLink &link) {
    // Also keeps -1 from kill, which would signal every process it may.
    if (link.agent <= 0)
        return;
    kill(link.agent, SIGTERM);
    while (waitpid(link.agent, nullptr, 0) < 0 && errno == EINTR) {
    }
    link.agent = -1;
}

bool Send(HelperLink &link, const char *step, char *answer, std::size_t size) {
    if (SendOnly(link, step) && ReadAnswer(link.out, answer, size))
        return true;
    // Gone: its guard has what it wrote; nothing more is asked of it.
    Close(link);
    return false;
}

bool EndHelper(HelperLink &link, char *said, std::size_t size) {
    said[0] = '\0';
    EndTextAgent(link);
    if (link.in < 0)
        return true;
    char answer[4096];
    const bool answered = Send(link, "end", answer, sizeof answer);
    // Does nothing where Send has already closed the link.
    Close(link);
    if (answered && std::strncmp(answer, "fail ", 5) == 0) {
        std::snprintf(said, size, "%s", answer + 5);
        return false;
    }
    return true;
}
