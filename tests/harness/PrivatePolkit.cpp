/*
 * Builds a private polkit in the test's mount namespace: it writes users, policies, rules and a
 * bus configuration into one temporary folder, binds them over the system's paths, then starts
 * dbus-daemon and polkitd. Everything must be in place before polkitd starts. The folder's name
 * doubles as the mark that this has been done, so the first of the two start functions to be
 * called decides the setup. The later helpers read polkitd's log, change its rules or make folders
 * for the test's user, and need that setup.
 */
#include "PrivatePolkit.h"

#include "ChildOutput.h"
#include "WaitFor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#ifndef ZELCAL_SANDBOX_HELPER
#error "ZELCAL_SANDBOX_HELPER must name what the tests' zelcal has pkexec run"
#endif

namespace {

// Aborting skips the atexit handler, so the folder and its logs stay for a look.
[[noreturn]] void Fail(const std::string &what) {
    std::fprintf(stderr, "cannot run polkit for the tests: %s\n", what.c_str());
    std::abort();
}

constexpr int UserId = 4311;
constexpr int AdminId = 4312;
const PolkitUsers Users{"zelcaluser", "zelcaladmin", "zelcal-Test-pw1"};

// Empty until PrepareUsers has made the folder; both start functions return at once when it is
// set.
std::string folder;
std::vector<pid_t> daemons;

// A file that cannot be opened reads as an empty string, so a log that is not there yet simply
// holds no match.
std::string Slurp(const std::string &path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Covers `to` for every later reader in this mount namespace, this program included, so whatever
// is to be copied from `to` must be read before the call.
void Bind(const std::string &from, const std::string &to) {
    if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0)
        Fail("cannot put " + from + " over " + to + ": " + std::strerror(errno));
}

// The admin's password, "zelcal-Test-pw1", as shadow holds it: SHA-512 with
// the salt "zelcaltest" (openssl passwd -6 -salt zelcaltest). Written out
// rather than made with crypt(3), whose interceptor under AddressSanitizer
// calls a libcrypt the linker dropped.
constexpr const char *AdminHash = "$6$zelcaltest$jgoq.LOoVfRmhrLL84wYdD5UOLK.DsurGcJG0jgf9N8w0V."
                                  "q6FHJu99HgBecqBQ7i0FIG3w77R5WmapxB5X/N.";

// The machine's users and groups, and the test's two.
void WriteUsers() {
    const char *hash = AdminHash;
    const std::string user = Users.user, admin = Users.admin;
    const std::string uid = std::to_string(UserId), aid = std::to_string(AdminId);
    std::ofstream(folder + "/passwd")
        << Slurp("/etc/passwd") << user << ":x:" << uid << ":" << uid
        << ":zelcal test user:/nonexistent:/bin/sh\n"
        << admin << ":x:" << aid << ":" << aid << ":zelcal test admin:/nonexistent:/bin/sh\n";
    // The administrator is in the administrators' group, as the first user
    // of a Debian machine is: the project's rule names that group.
    std::istringstream groups(Slurp("/etc/group"));
    std::string lines, line;
    bool listed = false;
    const std::string group = ZELCAL_ADMIN_GROUP;
    while (std::getline(groups, line)) {
        // The colon keeps a longer group name with the same beginning from matching. With the
        // group "sudo", "sudo:x:27:" becomes "sudo:x:27:zelcaladmin", and "sudo:x:27:ann" becomes
        // "sudo:x:27:ann,zelcaladmin".
        if (line.rfind(group + ":", 0) == 0) {
            line += (line.back() == ':' ? "" : ",") + admin;
            listed = true;
        }
        lines += line + "\n";
    }
    if (!listed)
        lines += group + ":x:27:" + admin + "\n";
    std::ofstream(folder + "/group") << lines << user << ":x:" << uid << ":\n"
                                     << admin << ":x:" << aid << ":\n";
    // The "!" in the password field matches no password, so the session's user cannot authenticate
    // with one; the admin can, through the hash.
    std::ofstream(folder + "/shadow") << Slurp("/etc/shadow") << user << ":!:19000:0:99999:7:::\n"
                                      << admin << ":" << hash << ":19000:0:99999:7:::\n";
    std::ofstream(folder + "/gshadow") << Slurp("/etc/gshadow") << user << ":!::\n"
                                       << admin << ":!::\n";
    chmod((folder + "/shadow").c_str(), 0640);
    chmod((folder + "/gshadow").c_str(), 0640);
    // Each stream above was a temporary, closed at the end of its statement, so the files are
    // complete here. Binding comes last because the copies were read from the same /etc paths.
    for (const char *file : {"passwd", "group", "shadow", "gshadow"})
        Bind(folder + "/" + file, std::string("/etc/") + file);
}

// The rules folder polkitd reads first, as Debian has it (polkitd's alone),
// holding the rule that makes the test's admin an administrator.
std::string AdminRules() {
    // Administrators, as a distribution names them (the sudo group, say):
    // the test's admin. The first rule to name them wins, so this one sorts
    // before the distribution's 50-default.rules.
    const std::string rules = folder + "/rules";
    mkdir(rules.c_str(), 0700);
    std::ofstream(rules + "/10-zelcal-test.rules")
        << "polkit.addAdminRule(function(action, subject) {\n"
           "    return [\"unix-user:"
        << Users.admin << "\"];\n});\n";
    // The folder has mode 0700, so polkitd, which runs as its own user, could not enter it without
    // owning it.
    const passwd *polkitd = getpwnam("polkitd");
    if (!polkitd || chown(rules.c_str(), polkitd->pw_uid, 0) != 0 ||
        chown((rules + "/10-zelcal-test.rules").c_str(), polkitd->pw_uid, 0) != 0)
        Fail("the rules cannot be polkitd's");
    // The folder is not bound yet: the caller may add rules of its own before it does that.
    return rules;
}

// The machine's policies, and the project's as the tests' build has it.
void WritePolicies() {
    const std::string actions = folder + "/actions";
    mkdir(actions.c_str(), 0755);
    int status = 0;
    pid_t pid = fork();
    if (pid == 0) {
        // The trailing "/." copies what is in the folder, not the folder itself, into the one just
        // made.
        execlp("cp", "cp", "-a", "/usr/share/polkit-1/actions/.", actions.c_str(), nullptr);
        _exit(127);
    }
    waitpid(pid, &status, 0);
    std::ofstream(actions + "/org.zelcal.policy") << Slurp(ZELCAL_SANDBOX_POLICY);
    // From here the machine's own actions are hidden behind the copy, so the copying must be over.
    Bind(actions, "/usr/share/polkit-1/actions");

    const std::string rules = AdminRules();
    // The project's own rule, as the package installs it.
    std::ofstream(rules + "/50-zelcal.rules") << Slurp(ZELCAL_SANDBOX_POLKIT_RULE);
    const passwd *polkitd = getpwnam("polkitd");
    if (!polkitd || chown((rules + "/50-zelcal.rules").c_str(), polkitd->pw_uid, 0) != 0)
        Fail("the rules cannot be polkitd's");
    // A bound folder is the same folder under two names: a rule written to folder/rules later on
    // shows up in /etc/polkit-1/rules.d too. StandInForLogind relies on this.
    Bind(rules, "/etc/polkit-1/rules.d");
}

// Writes a shell script that exports each variable and then replaces itself with the real program,
// handing on its arguments. Entries are whole "NAME=value" words put between single quotes, so a
// value must not contain a single quote.
void WriteHelper(const std::vector<std::string> &environment) {
    std::ofstream helper(ZELCAL_SANDBOX_HELPER);
    helper << "#!/bin/sh\n# What pkexec runs in the tests: the sandbox's zelcal-root-part, with\n"
              "# the environment of its own testbed of the mocked devices, which pkexec\n"
              "# takes away. It reads the panel beside the X server or the compositor,\n"
              "# and a node umockdev presents gives its events to one reader: its own\n"
              "# testbed gives it its own copy, as the kernel gives every reader.\n";
    for (const std::string &variable : environment)
        helper << "export '" << variable << "'\n";
    // The sanitized build's options, which let its runtime come after the
    // preload.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *value = std::getenv(name))
            helper << "export '" << name << "=" << value << "'\n";
    helper << "exec '" << ZELCAL_SANDBOX_BIN << "/zelcal-root-part' \"$@\"\n";
    // Flushes the script to disk before it can be run.
    helper.close();
    chmod(ZELCAL_SANDBOX_HELPER, 0755);
}

// Starts a program by its full path, with both outputs in `log`, which is emptied first. A program
// that cannot be executed is not noticed here: it shows as the caller's wait for readiness running
// out.
pid_t StartDaemon(const std::vector<std::string> &command, const std::string &log) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Takes the daemon down with the test program even when that aborts and StopDaemons never
        // runs.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char *> argv;
        for (const std::string &word : command)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    daemons.push_back(pid);
    return pid;
}

// Whether polkit came up: its folder then goes with the test; otherwise its
// logs stay, for the line that names them.
bool answered = false;

// Runs at a normal exit. Each daemon is reaped before the folder goes, so none still writes there.
void StopDaemons() {
    for (pid_t pid : daemons) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    if (answered)
        std::filesystem::remove_all(folder, ignored);
}

// Asks polkit for the project's action and goes by pkaction's exit status: 0 needs both a polkitd
// that answers and a policy it has read. The output is dropped because this is asked again and
// again while waiting.
bool PolicyAnswered() {
    int status = 0;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("pkaction", "pkaction", "--action-id", "org.zelcal.calibrate", nullptr);
        _exit(127);
    }
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The programs it takes, and its folder, with the test's users in place.
void PrepareUsers() {
    for (const char *needed : {"/usr/lib/polkit-1/polkitd", "/usr/bin/pkexec",
                               "/usr/bin/pkttyagent", "/usr/bin/pkaction", "/usr/bin/dbus-daemon"})
        if (access(needed, X_OK) != 0)
            Fail(std::string(needed) + " is missing (Debian: polkitd pkexec dbus-daemon)");
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char made[] = "/tmp/zelcal-polkit.XXXXXX";
    if (!mkdtemp(made))
        Fail(std::string("no folder: ") + std::strerror(errno));
    folder = made;
    // mkdtemp makes the folder 0700; polkitd and the test's users must be able to pass through it
    // to what is theirs.
    chmod(made, 0755);
    WriteUsers();
}

// Readiness without regard to any policy: an install under test may lack the project's action, and
// then PolicyAnswered would never hold.
bool PolkitdOnTheBus() {
    return Slurp(folder + "/polkitd.log").find("Acquired the name org.freedesktop.PolicyKit1") !=
           std::string::npos;
}

// The system bus, where pkexec and polkitd look for it (in the /run of the
// test's namespace), and polkitd on it; returns once `ready` holds.
void StartBusAndPolkitd(bool (*ready)(), const char *readiness) {
    // The configuration denies owning names and calling methods by default; the files of the
    // included folder, read last, open what each service needs, polkit's name among them.
    mkdir("/run/dbus", 0755);
    std::ofstream(folder + "/system.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>unix:path=/run/dbus/system_bus_socket</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <deny own=\"*\"/>\n"
           "    <deny send_type=\"method_call\"/>\n"
           "    <allow send_type=\"signal\"/>\n"
           "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
           "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
           "    <allow receive_type=\"method_call\"/>\n"
           "    <allow receive_type=\"method_return\"/>\n"
           "    <allow receive_type=\"error\"/>\n"
           "    <allow receive_type=\"signal\"/>\n"
           "    <allow send_destination=\"org.freedesktop.DBus\"\n"
           "           send_interface=\"org.freedesktop.DBus\"/>\n"
           "  </policy>\n"
           "  <includedir>/usr/share/dbus-1/system.d</includedir>\n"
           "</busconfig>\n";
    StartDaemon({"/usr/bin/dbus-daemon", "--config-file=" + folder + "/system.conf", "--nofork",
                 "--nopidfile", "--nosyslog"},
                folder + "/dbus.log");
    // Registered after this file's globals were built, so the handler runs before they are
    // destroyed and can still use `daemons` and `folder`.
    std::atexit(StopDaemons);
    // polkitd connects to the bus as it starts, so the socket has to exist first.
    if (!WaitFor([] { return access("/run/dbus/system_bus_socket", F_OK) == 0; }))
        Fail("the bus never listened; see " + folder + "/dbus.log");
    StartDaemon({"/usr/lib/polkit-1/polkitd"}, folder + "/polkitd.log");
    if (!WaitFor(ready))
        Fail(std::string("polkitd never ") + readiness + "; see " + folder + "/polkitd.log");
    answered = true;
}

} // namespace

// A second call returns the same users and ignores its `environment`.
const PolkitUsers &StartPrivatePolkit(const std::vector<std::string> &environment) {
    if (!folder.empty())
        return Users;
    PrepareUsers();
    WritePolicies();
    WriteHelper(environment);
    StartBusAndPolkitd(PolicyAnswered, "answered for org.zelcal.calibrate");
    return Users;
}

const PolkitUsers &StartPolkitOverInstall(const std::string &stage) {
    if (!folder.empty())
        return Users;
    PrepareUsers();
    // What the install put where polkit reads, and nothing else: a folder
    // it did not make stands in empty.
    const std::pair<const char *, const char *> read[] = {
        {"/usr/share/polkit-1/actions", "/no-actions"},
        {"/usr/share/polkit-1/rules.d", "/no-rules"}};
    for (const auto &[polkits, none] : read) {
        // A stage of "/tmp/s" gives "/tmp/s/usr/share/polkit-1/actions"; if that does not exist,
        // the empty "/no-actions" made in the test's folder is bound instead, so the machine's
        // files do not show through.
        std::string staged = stage + polkits;
        if (access(staged.c_str(), F_OK) != 0) {
            staged = folder + none;
            mkdir(staged.c_str(), 0755);
        }
        Bind(staged, polkits);
    }
    // Holds the admin rule alone: the project's rule is to come from the install, if it put one
    // there.
    Bind(AdminRules(), "/etc/polkit-1/rules.d");
    StartBusAndPolkitd(PolkitdOnTheBus, "came on the bus");
    return Users;
}

// Errors are part of the answer, since both outputs go to the same pipe; the exit status is not
// passed on. An empty string also stands for a pipe that could not be made.
std::string PolkitAction(const std::string &id) {
    int pipes[2];
    if (pipe(pipes) != 0)
        return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipes[1], 1);
        dup2(pipes[1], 2);
        close(pipes[0]);
        execlp("pkaction", "pkaction", "--verbose", "--action-id", id.c_str(), nullptr);
        _exit(127);
    }
    // The reader sees the end of the output once no write end is open, its own included.
    close(pipes[1]);
    int status = 0;
    return ChildOutput(pipes[0], pid, status);
}

std::string PolkitLog() {
    return Slurp(folder + "/polkitd.log");
}

void StandInForLogind(bool standIn, bool local, bool active) {
    const std::string loaded = "Finished loading, compiling and executing";
    // Counts how often polkitd has logged a finished load. The log only grows while it runs, so a
    // higher count than before means one more load.
    const auto readings = [&] {
        const std::string log = PolkitLog();
        std::size_t count = 0;
        for (std::size_t at = log.find(loaded); at != std::string::npos;
             at = log.find(loaded, at + 1))
            ++count;
        return count;
    };
    // Taken before the rules change; taken afterwards, it could already include the new load, and
    // the wait below would run out.
    const std::size_t before = readings();
    // "05" sorts before the "10" and "50" rules. The function in it returns nothing, so polkit
    // goes on to those rules with the altered subject.
    const std::string rule = folder + "/rules/05-zelcal-session.rules";
    if (standIn) {
        // The subject is the same object for every rule after this one.
        std::ofstream(rule + ".new")
            << "polkit.addRule(function(action, subject) {\n"
            << "    subject.local = " << (local ? "true" : "false")
            << ";\n    subject.active = " << (active ? "true" : "false") << ";\n});\n";
        const passwd *polkitd = getpwnam("polkitd");
        // polkitd reads files ending in ".rules", so the ".new" one is passed over until the
        // rename puts it in place whole and with the right owner.
        if (!polkitd || chown((rule + ".new").c_str(), polkitd->pw_uid, 0) != 0 ||
            rename((rule + ".new").c_str(), rule.c_str()) != 0)
            Fail("no rule stands in for logind");
    } else if (unlink(rule.c_str()) != 0) {
        // There was no rule to take away, so no new load will come and waiting for one would fail.
        return;
    }
    if (!WaitFor([&] { return readings() > before; }))
        Fail("polkitd did not read its rules again");
}

// Needs one of the start functions first, since the user exists only in the passwd file they bind.
// The folder lies in the test's own and goes with it.
std::string UserFolder(const std::string &name) {
    const std::string path = folder + "/" + name;
    mkdir(path.c_str(), 0700);
    const passwd *user = getpwnam(Users.user.c_str());
    if (!user || chown(path.c_str(), user->pw_uid, user->pw_gid) != 0)
        Fail("no folder of " + Users.user + "'s own");
    return path;
}
