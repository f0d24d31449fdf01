#include "state/ProcessMark.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The mark of a child that waits for a byte, then ends.
struct Child {
    pid_t pid;
    int go;
    ProcessMark mark;
};

Child StartChild() {
    int pipes[2];
    EXPECT_EQ(pipe(pipes), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        char byte;
        close(pipes[1]);
        if (read(pipes[0], &byte, 1) < 0) {
        }
        _exit(0);
    }
    close(pipes[0]);
    // Its start, field 22 of its stat, as it would mark itself.
    ProcessMark mark;
    mark.pid = pid;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int number = 3; number < 22 && fields >> field; ++number) {
    }
    fields >> mark.started;
    return {pid, pipes[1], mark};
}

bool Readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

// A process is there while it runs; once it has ended it is not, though its
// parent has yet to take its status; and its end makes the descriptor that
// waits for it readable.
TEST(ProcessMarkTest, AProcessThatEndedIsGoneBeforeItIsReaped) {
    Child child = StartChild();
    ASSERT_TRUE(ProcessStillThere(child.mark));
    ProcessMark other = child.mark;
    ++other.started;
    EXPECT_FALSE(ProcessStillThere(other)) << "another process under the same pid";
    const int end = ProcessEndFd(child.mark);
    ASSERT_GE(end, 0);
    EXPECT_FALSE(Readable(end));
    close(child.go);
    siginfo_t info{};
    // Ended, and left unreaped.
    ASSERT_EQ(waitid(P_PID, child.pid, &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(ProcessStillThere(child.mark));
    pollfd ready{end, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 30000), 1);
    close(end);
    const int late = ProcessEndFd(child.mark);
    ASSERT_GE(late, 0);
    EXPECT_TRUE(Readable(late)) << "one that ended already";
    close(late);
    waitpid(child.pid, nullptr, 0);
    EXPECT_FALSE(ProcessStillThere(child.mark));
}

} // namespace
