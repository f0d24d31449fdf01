/*
 * Turns a step's line into a Step and back, and refuses lines that break the protocol's form.
 * ParseStep takes the first word, finds its kind in Names and hands the remaining Words to that
 * kind's parser, which consumes them from left to right and checks with Done that nothing is left
 * over. Failures go through Why, which fills in the message. FormatStep writes the same word
 * order, so a field added to one must be added to the other at the same place. A failed parse may
 * leave the Step partly filled.
 */
#include "StepLine.h"

#include "job/CheckTime.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The words of a line, split at single spaces.
struct Words {
    const char *at;
    bool malformed = false;

    // The next word, copied; false where there is none or it does not fit.
    bool Next(char *word, std::size_t size) {
        // On failure `at` stays where it was. Two spaces in a row give a word of length 0 and are
        // refused, as is a word that would leave no room for the terminating zero.
        if (!*at)
            return false;
        const char *end = std::strchr(at, ' ');
        const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        if (length == 0 || length >= size)
            return false;
        std::memcpy(word, at, length);
        word[length] = '\0';
        // Skips the word and the one space after it. For "write " this leaves `at` at the end,
        // which alone would look like a complete line, hence the malformed flag that makes Done
        // false.
        at += length + (end ? 1 : 0);
        // A space at the end is a word missing.
        if (end && !*at)
            malformed = true;
        return true;
    }

    bool Done() const { return !*at && !malformed; }
};

// Returns false whatever it writes, so a parser can report and fail in one return statement.
__attribute__((format(printf, 3, 4))) bool Why(char *why, std::size_t size, const char *format,
                                               ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(why, size, format, arguments);
    va_end(arguments);
    return false;
}

// A whole decimal number from `low` to `high`, written as %d writes it.
bool Integer(Words &words, long low, long high, int &value) {
    char word[16];
    if (!words.Next(word, sizeof word))
        return false;
    const char *digits = word[0] == '-' ? word + 1 : word;
    // Refuses what %d would not write: "007" for its leading zeros, "+5" for its sign, "-" for
    // having no digits. strtol alone would take the first two.
    if (!*digits || (digits[0] == '0' && digits[1]) ||
        std::strspn(digits, "0123456789") != std::strlen(digits))
        return false;
    errno = 0;
    const long read = std::strtol(word, nullptr, 10);
    if (errno || read < low || read > high)
        return false;
    value = static_cast<int>(read);
    return true;
}

bool Real(Words &words, float &value) {
    char word[40];
    if (!words.Next(word, sizeof word))
        return false;
    char *end;
    errno = 0;
    const double read = std::strtod(word, &end);
    // `*end` refuses trailing characters, as in "1.5x", and isfinite refuses "nan" and "inf",
    // which strtod accepts.
    if (*end || end == word || errno || !std::isfinite(read) || std::fabs(read) > 1e6)
        return false;
    value = static_cast<float>(read);
    return true;
}

bool Node(const char *word, char *node, std::size_t size) {
    if (std::strcmp(word, "-") == 0) {
        node[0] = '\0';
        return true;
    }
    static const char prefix[] = "/dev/input/event";
    // Points past the prefix, but is read only once strncmp has found the prefix there.
    // "/dev/input/event12" leaves "12"; "event012" and numbers of more than four digits are
    // refused, so that a node has one spelling.
    const char *number = word + sizeof prefix - 1;
    if (std::strncmp(word, prefix, sizeof prefix - 1) != 0 || !*number || std::strlen(number) > 4 ||
        std::strspn(number, "0123456789") != std::strlen(number) || (number[0] == '0' && number[1]))
        return false;
    std::snprintf(node, size, "%s", word);
    return true;
}

} // namespace

// A panel's name as the X server's configuration can hold it in quotes.
bool PanelNameFits(const char *name) {
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > PanelNameMax)
        return false;
    // Compared as unsigned bytes: with a signed char, the bytes of UTF-8 letters would be negative
    // and be refused as control characters.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c)
        if (*c < 0x20 || *c == 0x7f || *c == '"' || *c == '|' || *c == '\\')
            return false;
    return true;
}

namespace {

bool MonitorName(const char *word, char *name, std::size_t size) {
    // Tested before MonitorNameFits, which would take "-" as a name, since the dash is among its
    // characters.
    if (std::strcmp(word, "-") == 0) {
        name[0] = '\0';
        return true;
    }
    if (!MonitorNameFits(word))
        return false;
    std::snprintf(name, size, "%s", word);
    return true;
}

// One of RandR's rotations, and its reflections.
bool Rotation(unsigned bits) {
    const unsigned rotation = bits & 15;
    // Exactly one of the four low bits must be set, with 16 and 32 free to join it: 17 (1 + 16)
    // passes, 3 has two rotations and 16 has none.
    return (rotation == 1 || rotation == 2 || rotation == 4 || rotation == 8) && !(bits & ~63u);
}

bool ParsePanel(Words &words, Step &step, char *why, std::size_t size) {
    char stack[8], node[40];
    if (!words.Next(stack, sizeof stack) || !words.Next(node, sizeof node))
        return Why(why, size, "'panel' takes x or udev and a node, or on X - and a name");
    step.udev = std::strcmp(stack, "udev") == 0;
    if (!step.udev && std::strcmp(stack, "x") != 0)
        return Why(why, size, "'panel' takes x or udev, not '%s'", stack);
    // "-" leaves the node empty, which X allows and udev does not, as no name may follow there.
    if (!Node(node, step.node, sizeof step.node) || (step.udev && !step.node[0]))
        return Why(why, size, "'panel' takes a node /dev/input/eventN%s", step.udev ? "" : " or -");
    step.name[0] = '\0';
    // A kernel device's name is the kernel's, which the root part reads
    // itself.
    if (step.node[0])
        return words.Done() ? true : Why(why, size, "'panel' takes a node alone");
    // The rest of the line, spaces and all.
    if (!PanelNameFits(words.at) || words.malformed)
        return Why(why, size, "the panel's name is empty, too long, or holds what a name cannot");
    std::snprintf(step.name, sizeof step.name, "%s", words.at);
    return true;
}

// A compositor of the table, or "unknown".
bool CompositorWord(Words &words, Compositor &compositor) {
    char word[16];
    if (!words.Next(word, sizeof word))
        return false;
    compositor = Compositor::Unknown;
    return std::strcmp(word, "unknown") == 0 || CompositorNamed(word, compositor);
}

bool ParsePlace(Words &words, Step &step, char *why, std::size_t size) {
    int rotation = 0, asked = 0;
    char monitor[MonitorNameMax + 2], libinput[8];
    // The order matters, since later limits use values already read. On a 1920 by 1080 screen with
    // x at 1280, the width may be at most 1920 - 1280 = 640, so the area cannot reach past the
    // edge.
    if (!Integer(words, 1, 32767, step.screenWidth) ||
        !Integer(words, 1, 32767, step.screenHeight) ||
        !Integer(words, 0, step.screenWidth - 1, step.area.x) ||
        !Integer(words, 0, step.screenHeight - 1, step.area.y) ||
        !Integer(words, 1, step.screenWidth - step.area.x, step.area.width) ||
        !Integer(words, 1, step.screenHeight - step.area.y, step.area.height) ||
        !Integer(words, 1, 63, rotation) || !Rotation(static_cast<unsigned>(rotation)) ||
        !Integer(words, -1, 64, step.monitors) || !Integer(words, 0, 6, step.reason) ||
        !Integer(words, 0, 1, asked) || !words.Next(monitor, sizeof monitor) ||
        !MonitorName(monitor, step.monitor, sizeof step.monitor))
        return Why(why, size,
                   "'place' takes the screen's size, an area inside it, a rotation, the "
                   "monitors' count, a reason, 0 or 1, and a monitor's name or -");
    if (!CompositorWord(words, step.compositor))
        return Why(why, size, "'place' takes a compositor's name or unknown after the monitor");
    step.rotation = static_cast<unsigned>(rotation);
    step.asked = asked != 0;
    // Looks ahead on a copy, so that the first number is still unread if the word is not "none". A
    // number too long for the small buffer makes Next fail, which also counts as numbers; Real
    // then reads it in full.
    Words peek = words;
    step.hasLibinput =
        !(peek.Next(libinput, sizeof libinput) && std::strcmp(libinput, "none") == 0);
    if (!step.hasLibinput)
        words = peek;
    for (int i = 0; step.hasLibinput && i < 9; ++i)
        if (!Real(words, step.libinput[i]))
            return Why(why, size, "'place' ends in nine numbers or none");
    return words.Done() ? true : Why(why, size, "'place' ends in nine numbers or none");
}

bool ParseWrite(Words &words, Step &step, char *why, std::size_t size) {
    // Nothing after the name means the fitted map. "write " with a trailing space is not Done, so
    // it falls through to the numbers and is refused.
    step.wholeMap = words.Done();
    if (step.wholeMap)
        return true;
    if (!Integer(words, INT_MIN, INT_MAX, step.range.minx) ||
        !Integer(words, INT_MIN, INT_MAX, step.range.maxx) ||
        !Integer(words, INT_MIN, INT_MAX, step.range.miny) ||
        !Integer(words, INT_MIN, INT_MAX, step.range.maxy) || !Integer(words, 0, 1, step.flag) ||
        !words.Done())
        return Why(why, size, "'write' takes four whole numbers and a flag, 0 or 1, or nothing");
    return true;
}

bool ParseBegin(Words &words, Step &step, char *why, std::size_t size) {
    if (!Integer(words, CheckSecondsLeast, CheckSecondsMost, step.checkSeconds) || !words.Done())
        return Why(why, size, "'begin' takes the check's seconds, %d to %d", CheckSecondsLeast,
                   CheckSecondsMost);
    return true;
}

// Used both ways, by ParseStep from word to kind and by StepName from kind to word. A new kind
// needs a row here, or it can be neither read nor named.
const struct {
    const char *name;
    StepKind kind;
} Names[] = {{"panel", StepKind::Panel}, {"place", StepKind::Place},   {"assume", StepKind::Assume},
             {"touch", StepKind::Touch}, {"write", StepKind::Write},   {"begin", StepKind::Begin},
             {"keep", StepKind::Keep},   {"refuse", StepKind::Refuse}, {"end", StepKind::End}};

} // namespace

bool MonitorNameFits(const char *name) {
    const std::size_t length = std::strlen(name);
    // An empty name passes here.
    return length <= MonitorNameMax &&
           std::strspn(name,
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.:") ==
               length;
}

const char *StepName(StepKind kind) {
    for (const auto &name : Names)
        if (name.kind == kind)
            return name.name;
    return "";
}

bool ParseStep(const char *line, Step &step, char *why, std::size_t size) {
    if (std::strlen(line) > StepLineMax)
        return Why(why, size, "a line longer than %zu bytes", StepLineMax);
    Words words{line};
    char name[16];
    if (!words.Next(name, sizeof name))
        return Why(why, size, "no step");
    for (const auto &known : Names) {
        if (std::strcmp(name, known.name) != 0)
            continue;
        step.kind = known.kind;
        switch (known.kind) {
        case StepKind::Panel:
            return ParsePanel(words, step, why, size);
        case StepKind::Place:
            return ParsePlace(words, step, why, size);
        case StepKind::Write:
            return ParseWrite(words, step, why, size);
        case StepKind::Begin:
            return ParseBegin(words, step, why, size);
        default:
            // Kinds without a parser of their own are a bare word: "keep" is taken, "keep 1" is
            // not.
            return words.Done() ? true : Why(why, size, "'%s' takes nothing more", name);
        }
    }
    return Why(why, size, "no step '%.16s'", name);
}

bool FormatStep(const Step &step, char *line, std::size_t size) {
    int used = 0;
    switch (step.kind) {
    case StepKind::Panel:
        used = step.udev      ? std::snprintf(line, size, "panel udev %s", step.node)
               : step.node[0] ? std::snprintf(line, size, "panel x %s", step.node)
                              : std::snprintf(line, size, "panel x - %s", step.name);
        break;
    case StepKind::Place: {
        used = std::snprintf(line, size, "place %d %d %d %d %d %d %u %d %d %d %s %s",
                             step.screenWidth, step.screenHeight, step.area.x, step.area.y,
                             step.area.width, step.area.height, step.rotation, step.monitors,
                             step.reason, step.asked ? 1 : 0, step.monitor[0] ? step.monitor : "-",
                             CompositorName(step.compositor));
        // snprintf returns the length it wanted, not what it wrote, so `used` can reach `size` or
        // more. The loop then stops before `size - used` wraps around, and the final test reports
        // the line as not fitting.
        for (int i = 0;
             step.hasLibinput && i < 9 && used > 0 && static_cast<std::size_t>(used) < size; ++i)
            used += std::snprintf(line + used, size - used, " %.9g",
                                  static_cast<double>(step.libinput[i]));
        if (!step.hasLibinput && used > 0 && static_cast<std::size_t>(used) < size)
            used += std::snprintf(line + used, size - used, " none");
        break;
    }
    case StepKind::Write:
        used = step.wholeMap
                   ? std::snprintf(line, size, "write")
                   : std::snprintf(line, size, "write %d %d %d %d %d", step.range.minx,
                                   step.range.maxx, step.range.miny, step.range.maxy, step.flag);
        break;
    case StepKind::Begin:
        used = std::snprintf(line, size, "begin %d", step.checkSeconds);
        break;
    default:
        // A kind missing from Names gives "", so `used` is 0 and the result is false.
        used = std::snprintf(line, size, "%s", StepName(step.kind));
        break;
    }
    return used > 0 && static_cast<std::size_t>(used) < size &&
           static_cast<std::size_t>(used) <= StepLineMax;
}
