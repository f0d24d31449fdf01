/*
 * Formats into `problem.text`, cutting past 8191 characters, and clears `lasting`: set that flag
 * only afterwards.
 */
#include "ApplyProblem.h"

#include <cstdarg>
#include <cstdio>

bool Refuse(ApplyProblem &problem, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(problem.text, sizeof problem.text, format, arguments);
    va_end(arguments);
    problem.lasting = false;
    return false;
}
