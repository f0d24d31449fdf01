/*
 * Fakes a login session out of files and cgroups, then asks polkit about an action from inside it.
 * PkcheckInSession looks up the user, writes the session's records, and makes a scope folder in
 * each hierarchy that Hierarchies finds. A forked child enters those scopes as root, becomes the
 * user and runs pkcheck through a shell, its output coming back over a pipe. The scopes and
 * records go once the child is done.
 */
#include "LoginSession.h"

#include "ChildOutput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Where systemd's library reads the cgroup of a process from: the unified
// hierarchy (at the top, or beside the others in a hybrid layout) or the
// legacy one of systemd's name; each that this machine mounts.
std::vector<std::string> Hierarchies() {
    std::vector<std::string> found;
    for (const char *path :
         {"/sys/fs/cgroup", "/sys/fs/cgroup/unified", "/sys/fs/cgroup/systemd"}) {
        // The filesystem's type decides, as a path may exist without being a hierarchy: in a
        // hybrid layout /sys/fs/cgroup is a plain tmpfs and is passed over, while unified and
        // systemd below it are taken.
        struct statfs info;
        if (statfs(path, &info) == 0 &&
            (info.f_type == CGROUP2_SUPER_MAGIC || info.f_type == CGROUP_SUPER_MAGIC))
            found.push_back(path);
    }
    return found;
}

// logind's records of the session `id` and of its user.
void WriteRecords(const std::string &id, const LoginSession &session, uid_t uid) {
    mkdir("/run/systemd", 0755);
    for (const char *records : {"seats", "sessions", "users", "machines"})
        mkdir((std::string("/run/systemd/") + records).c_str(), 0755);
    const char *state = session.active ? "active" : "online";
    std::ofstream("/run/systemd/sessions/" + id)
        << "UID=" << uid << "\nUSER=" << session.user << "\nACTIVE=" << session.active
        << "\nSTATE=" << state << "\nREMOTE=" << !session.local << "\nCLASS=user\n"
        << (session.local ? "TYPE=x11\nSEAT=seat0\nVTNR=7\n"
                          : "TYPE=tty\nSERVICE=sshd\nREMOTE_HOST=192.0.2.1\n");
    std::ofstream("/run/systemd/users/" + std::to_string(uid))
        << "NAME=" << session.user << "\nSTATE=" << state << "\nSESSIONS=" << id
        << "\nONLINE_SESSIONS=" << id << "\nACTIVE_SESSIONS=" << (session.active ? id : "") << "\n";
}

} // namespace

// Failures come back as text too, without the leading "status N" of an answer.
std::string PkcheckInSession(const std::string &action, const LoginSession &session) {
    static int sessions = 0;
    // Process id and counter keep names apart: process 4321's first call gets zelcal4321s1, its
    // second zelcal4321s2.
    const std::string id = "zelcal" + std::to_string(getpid()) + "s" + std::to_string(++sessions);
    const passwd *found = getpwnam(session.user.c_str());
    if (!found)
        return "no user " + session.user;
    const uid_t uid = found->pw_uid;
    const gid_t gid = found->pw_gid;
    int count = 64;
    std::vector<gid_t> groups(count);
    // With over 64 groups, say 70, this returns -1 and sets count to 70 for the second call; with
    // 3, count becomes 3 and the resize below trims the rest.
    if (getgrouplist(session.user.c_str(), gid, groups.data(), &count) < 0) {
        groups.resize(count);
        getgrouplist(session.user.c_str(), gid, groups.data(), &count);
    }
    groups.resize(count);
    WriteRecords(id, session, uid);

    // The session's scope, in every hierarchy the session may be read from.
    std::vector<std::string> scopes, procs;
    for (const std::string &hierarchy : Hierarchies()) {
        scopes.push_back(hierarchy + "/session-" + id + ".scope");
        if (mkdir(scopes.back().c_str(), 0755) != 0)
            return "cannot make " + scopes.back() + ": " + std::strerror(errno);
        procs.push_back(scopes.back() + "/cgroup.procs");
    }
    if (scopes.empty())
        return "no cgroup hierarchy is mounted to hold a session";

    int pipes[2];
    if (pipe(pipes) != 0)
        return std::string("no pipe: ") + std::strerror(errno);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipes[1], 1);
        dup2(pipes[1], 2);
        close(pipes[0]);
        // "0" moves the process that writes it: this one, into the session.
        for (const std::string &path : procs) {
            const int fd = open(path.c_str(), O_WRONLY);
            if (fd < 0 || write(fd, "0", 1) != 1)
                _exit(126);
            close(fd);
        }
        // Root is given up last: after setuid the process could change neither its groups nor join
        // the scopes.
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(126);
        // The action travels as $0, so the shell never parses it as code. $$ is the shell itself,
        // even inside the substitution, and $? is still pkcheck's exit status.
        execl("/bin/sh", "sh", "-c",
              "words=$(/usr/bin/pkcheck --action-id \"$0\" --process $$ 2>&1); echo \"status $?\"; "
              "[ -z \"$words\" ] || echo \"$words\"",
              action.c_str(), nullptr);
        _exit(127);
    }
    // While the parent held this end open, the pipe would never reach its end.
    close(pipes[1]);
    int status = 0;
    std::string said = ChildOutput(pipes[0], pid, status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126)
        said = "cannot place a process of " + session.user + "'s in the session";
    // A cgroup can be removed only when no process is left in it.
    for (const std::string &scope : scopes)
        rmdir(scope.c_str());
    unlink(("/run/systemd/sessions/" + id).c_str());
    unlink(("/run/systemd/users/" + std::to_string(uid)).c_str());
    return said;
}
