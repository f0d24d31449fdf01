/*
 * Prints lines on standard error under the program's name, and closes standard output with its
 * errors checked.
 */
#include "Messages.h"
#include "text/Translation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void SayLine(const char *format, va_list arguments) {
    std::fprintf(stderr, "%s: ", Me);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
}

void Say(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SayLine(format, arguments);
    va_end(arguments);
}

void Fail(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SayLine(format, arguments);
    va_end(arguments);
    std::exit(Failed);
}

void FinishStandardOutput(bool open) {
    int error = open ? 0 : EBADF;
    // ferror also tells of an earlier write that failed, whose errno may be gone by now; EIO then
    // stands in.
    if (!error && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        error = errno ? errno : EIO;
    // Closing can fail too, but the first error found is the one reported.
    if (std::fclose(stdout) != 0 && !error)
        error = errno;
    if (error)
        Fail(_("cannot write to standard output: %s"), std::strerror(error));
}
