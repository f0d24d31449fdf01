#include "RealPanelFixture.h"

#include "harness/BuildProcesses.h"
#include "harness/FileContents.h"
#include "harness/WaitFor.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// zelcal's part that runs as root, the tests' build, driven by hand over
// its pipe as zelcal drives it, or as anyone who could reach it might.
class RootPart {
  public:
    explicit RootPart(const std::vector<std::string> &arguments = {"--serve"}) {
        // A root part that died says so in the answers, not by ending the test.
        signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            std::abort();
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<char *> argv{const_cast<char *>("zelcal-root-part")};
            for (const std::string &argument : arguments)
                argv.push_back(const_cast<char *>(argument.c_str()));
            argv.push_back(nullptr);
            execv((std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-root-part").c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        steps = in[1];
        answers = fdopen(out[0], "r");
    }
    ~RootPart() {
        End();
        if (answers)
            std::fclose(answers);
    }

    // The next line it says.
    std::string Answer() {
        char line[8192];
        if (!std::fgets(line, sizeof line, answers))
            return "(nothing)";
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // A line sent as it is, and the answer to it.
    std::string Say(const std::string &bytes) {
        if (write(steps, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return "(not written)";
        return Answer();
    }

    // Its input closed, as where zelcal goes; its status.
    int End() {
        if (steps >= 0)
            close(steps);
        steps = -1;
        int status = 0;
        if (pid > 0)
            waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid = -1;

  private:
    int steps = -1;
    std::FILE *answers = nullptr;
};

const char *const Old = "40 990 60 980 1";
const std::string Place = "place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknown none\n";

// The root part needs no display: the sandbox's files alone.
class RootPartTest : public RealPanelFixture {
  protected:
    void SetUp() override {
        RealPanelFixture::SetUp();
        if (HasFatalFailure())
            return;
        WriteConfirmedDataFile("zelcalpu", Old);
    }

    // Everything the root part may change, byte for byte, with each file's
    // mode and owner; the folder of the locks, which holds no calibration,
    // aside. A file put back is a new file: which number the file system
    // gives it is no one's concern.
    std::string Files() {
        std::string all;
        for (const char *dir : {"state", "xorg.conf.d", "etc"})
            for (const auto &[name, what] : DirectoryContents(SandboxPath(dir)))
                if (std::string(dir) != "state" || name != "locks")
                    all += std::string(dir) + "/" + name + ": " + what + "\n";
        return all;
    }

    static bool Refused(const std::string &answer) { return answer.rfind("fail ", 0) == 0; }
};

// Each malformed or out-of-order step is refused, says why, and changes
// nothing; the conversation goes on as if it had not come.
TEST_F(RootPartTest, RefusesWhatIsOutOfTurnOrMalformed) {
    RootPart root;
    ASSERT_EQ(root.Answer(), "ready");
    const std::string before = Files();
    // clang-format off
    const struct {
        std::string line;
        const char *why; // how the answer goes on after "fail "
    } refused[] = {
        {"keep\n", "'keep' comes out of turn, 'panel' is next"},
        {"write 41 1000 73 993 1\n", "'write' comes out of turn, 'panel' is next"},
        {"refuse\n", "'refuse' comes out of turn, 'panel' is next"},
        {"calibrate\n", "no step 'calibrate'"},
        {"panel udev /etc/shadow\n", "'panel' takes a node /dev/input/eventN"},
        {"panel x - Quote\"Touch\n", "the panel's name is empty, too long, or holds what a name cannot"},
        {std::string(509, ' ') + "keep\n", "a line longer than 255 bytes"},
        // The longest line a step may be is read whole, and refused only for
        // what it says; a byte more, and it is too long.
        {std::string(255, 'x') + "\n", "no step: "},
        {std::string(256, 'x') + "\n", "a line longer than 255 bytes"},
    };
    // clang-format on
    for (const auto &c : refused) {
        const std::string answer = root.Say(c.line);
        EXPECT_EQ(answer.rfind(std::string("fail ") + c.why, 0), 0u) << c.line << ": " << answer;
        EXPECT_EQ(Files(), before) << c.line;
    }
    EXPECT_EQ(root.Say("panel x - Zelcal serial panel\n"), "ok zelcalpu 40 990 60 980 1");
    EXPECT_TRUE(Refused(root.Say("panel x - Zelcal serial panel\n")));
    EXPECT_TRUE(Refused(root.Say("assume\n")));
    EXPECT_TRUE(Refused(root.Say("place 1024 768 0 0 2048 768 1 1 4 0 DUMMY0 unknown none\n")));
    EXPECT_EQ(root.Say(Place), "ok");
    EXPECT_EQ(root.Say("assume\n"), "ok 0");
    // The numbers of a calibration zelcalpu would never write.
    for (const char *write : {"write -1 1000 73 993 1\n", "write 41 1024 73 993 1\n",
                              "write 500 520 73 993 1\n", "write 41 1000 73 993 7\n"})
        EXPECT_TRUE(Refused(root.Say(write))) << write;
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), Old);
    EXPECT_EQ(root.Say("write 41 1000 73 993 1\n"), "ok");
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), "41 1000 73 993 1");
    EXPECT_TRUE(Refused(root.Say("write 50 990 50 990 1\n")));
    EXPECT_EQ(root.Say("begin 15\n"), "ok 0");
    EXPECT_TRUE(Refused(root.Say("begin 15\n")));
    // A line too long that ends in a step is no step.
    EXPECT_TRUE(Refused(root.Say(std::string(509, 'x') + " keep\n")));
    EXPECT_EQ(root.Say("refuse\n").rfind("ok", 0), 0u);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(Refused(root.Say("keep\n")));
    EXPECT_EQ(root.End(), 0);
    EXPECT_EQ(Files(), before);
}

// The whole conversation as zelcal holds it, on X with a serial panel: the
// data file written as zelcalpu writes it, and the configuration made from
// the numbers given, kept.
TEST_F(RootPartTest, KeepsWhatTheNumbersMake) {
    RootPart root({"--serve", "--program", "zelcalpu"});
    ASSERT_EQ(root.Answer(), "ready");
    EXPECT_EQ(root.Say("panel x - Zelcal serial panel\n"), "ok zelcalpu 40 990 60 980 1");
    EXPECT_EQ(root.Say(Place), "ok");
    EXPECT_EQ(root.Say("assume\n"), "ok 0");
    EXPECT_EQ(root.Say("write 41 1000 73 993 1\n"), "ok");
    EXPECT_EQ(root.Say("begin 15\n"), "ok 0");
    const std::string conf = SandboxPath("xorg.conf.d") + "/99-zelcalpu.conf";
    EXPECT_EQ(root.Say("keep\n"), "ok wrote " + conf);
    EXPECT_EQ(root.End(), 0);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), "41 1000 73 993 1");
    const std::string kept = ReadWholeFile(conf);
    EXPECT_NE(kept.find("\tMatchProduct \"Zelcal serial panel\"\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\tOption \"TransformationMatrix\" \"1.06777894 0 -0.0427528694 0 "
                        "1.11304343 -0.0793478265 0 0 1\"\n"),
              std::string::npos)
        << kept;
    EXPECT_NE(
        ReadWholeFile(SandboxPath("state") + "/zelcalpu.confirmed").find("\n41 1000 73 993 1\n"),
        std::string::npos);
}

// Its input ending at any step before a calibration was kept (zelcal gone),
// or the root part killed outright there (its guard then), every file is as
// it was found.
TEST_F(RootPartTest, GoneAtAnyStepItLeavesEveryFileAsItWas) {
    const std::vector<std::string> steps = {"panel x - Zelcal serial panel\n", Place, "assume\n",
                                            "write 41 1000 73 993 1\n", "begin 15\n"};
    const std::string before = Files();
    for (bool killed : {false, true})
        for (std::size_t taken = 0; taken <= steps.size(); ++taken) {
            SCOPED_TRACE((killed ? "killed after " : "ended after ") + std::to_string(taken));
            RootPart root;
            ASSERT_EQ(root.Answer(), "ready");
            for (std::size_t i = 0; i < taken; ++i) {
                const std::string answer = root.Say(steps[i]);
                EXPECT_EQ(answer.rfind("ok", 0), 0u) << steps[i] << answer;
            }
            if (killed)
                kill(root.pid, SIGKILL);
            root.End();
            EXPECT_TRUE(WaitFor([&] { return Files() == before; })) << Files();
            // Its guard holds the check's lock until it has put everything
            // back and gone; the next conversation begins after it, as a
            // user who tries again once the check has ended. A guard only
            // just made may not have taken its name yet.
            EXPECT_TRUE(WaitFor([] {
                return ProcessesNamed("zelcal-guard", ZELCAL_SANDBOX_BIN).empty() &&
                       ProcessesNamed("zelcal-root-par", ZELCAL_SANDBOX_BIN).empty();
            })) << "the root part's guard stays";
        }
}

} // namespace
