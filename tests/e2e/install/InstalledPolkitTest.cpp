// The README's install from source, `cmake --install` with the prefix the
// build was configured with (/usr/local unless told otherwise), into a
// DESTDIR: a polkitd of the test's own reads polkit's folders there in place
// of the machine's, and finds the project's action and rule.

#include "harness/LoginSession.h"
#include "harness/PrivatePolkit.h"
#include "harness/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folder;      // the test's, gone with it
std::string stage;       // the DESTDIR
std::string installSaid; // what the install said, where it failed
bool installed = false;

// cmake with `arguments`, DESTDIR set to the stage: whether it succeeded,
// and what it said.
bool RunCmake(const std::vector<std::string> &arguments, std::string &said) {
    ProgramOptions options;
    options.arguments = arguments;
    options.environment = {"DESTDIR=" + stage};
    RunningProgram cmake = StartProgram(ZELCAL_CMAKE, options);
    auto end = WaitForEnd(cmake, std::chrono::seconds(120));
    said = StandardOutput(cmake) + StandardError(cmake);
    return end && end->exited && end->status == 0;
}

class InstalledPolkitTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char made[] = "/tmp/zelcal-install.XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        folder = made;
        chmod(made, 0755);
        stage = folder + "/stage";
        installed = RunCmake({"--install", ZELCAL_BUILD_DIR}, installSaid);
        StartPolkitOverInstall(stage);
    }

    // The uninstall target's own script takes the install's files away
    // again, and its record of them with it.
    static void TearDownTestSuite() {
        std::string said;
        RunCmake({"-DLIST=" ZELCAL_BUILD_DIR "/zelcal-installed.txt", "-P",
                  ZELCAL_SOURCE_DIR "/packaging/uninstall.cmake"},
                 said);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// polkit knows the action by its own words and icon, and runs the installed
// root part for it: no generic "Authentication is needed to run ... as the
// super user".
TEST_F(InstalledPolkitTest, PolkitFindsTheActionAndItsRootPart) {
    ASSERT_TRUE(installed) << installSaid;
    const std::string rootPart = ZELCAL_INSTALL_PREFIX "/libexec/zelcal/zelcal-root-part";
    const std::string action = PolkitAction("org.zelcal.calibrate");
    for (const std::string &line :
         {std::string("description:       Calibrate the touch panel\n"),
          std::string("message:           Authentication is required to calibrate the touch "
                      "panel for every user of this computer\n"),
          std::string("icon:              zelcal\n"),
          std::string("implicit active:   auth_admin_keep\n"),
          "org.freedesktop.policykit.exec.path -> " + rootPart + "\n"})
        EXPECT_NE(action.find(line), std::string::npos) << line << "in:\n" << action;
    EXPECT_EQ(access((stage + rootPart).c_str(), X_OK), 0) << stage + rootPart;
    // The icon it names is the one installed.
    EXPECT_EQ(
        access(
            (stage + ZELCAL_INSTALL_PREFIX "/share/icons/hicolor/scalable/apps/zelcal.svg").c_str(),
            R_OK),
        0);
}

struct Asking {
    const char *who;
    bool admin; // the administrator, else the session's user, who is none
    bool local;
    bool active;
    const char *said; // pkcheck's
};

void PrintTo(const Asking &c, std::ostream *os) {
    *os << c.who;
}

class InstalledRuleTest : public InstalledPolkitTest,
                          public ::testing::WithParamInterface<Asking> {};

// pkcheck's words where polkit asks for the password; in the active session
// at the machine, the action lets a password given be kept for a while.
const char *const Asked = "status 2\nAuthorization requires authentication and -u wasn't passed.\n";
const char *const AskedAndKept = "status 2\npolkit.retains_authorization_after_challenge=1\n"
                                 "Authorization requires authentication and -u wasn't passed.\n";

// The installed rule spares the administrator at the machine the password,
// and no one else: everyone else is asked, as the action says.
TEST_P(InstalledRuleTest, SparesOnlyAnAdministratorAtTheMachine) {
    const Asking &c = GetParam();
    ASSERT_TRUE(installed) << installSaid;
    const PolkitUsers &users = StartPolkitOverInstall(stage);
    EXPECT_EQ(PkcheckInSession("org.zelcal.calibrate",
                               {c.admin ? users.admin : users.user, c.local, c.active}),
              c.said)
        << PolkitLog();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sessions, InstalledRuleTest, ::testing::Values(
    Asking{"the administrator at the machine, in the active session", true, true, true, "status 0\n"},
    Asking{"the administrator at the machine, in a session in the background", true, true, false, Asked},
    Asking{"the administrator over ssh", true, false, true, Asked},
    Asking{"a user who is no administrator, at the machine", false, true, true, AskedAndKept}));
// clang-format on

} // namespace
