// What sway starts as Xwayland (WLR_XWAYLAND): the real one, without the
// libraries preloaded into sway, which would keep the X server's keymap
// compiler from running.

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int, char **argv) {
    unsetenv("LD_PRELOAD");
    argv[0] = const_cast<char *>("Xwayland");
    execv("/usr/bin/Xwayland", argv);
    std::perror("/usr/bin/Xwayland");
    return 127;
}
