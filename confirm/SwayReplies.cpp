/*
 * Picks single facts out of sway's JSON replies and configuration text by searching for quoted
 * member names, with no tree built. The two Find functions cut a reply into records, each running
 * from one marker to the next, so that a member missing in one device is not taken from another.
 * SwayConfigurationText unescapes the configuration, which ReadSwayMapping then splits into lines
 * and words, handing each command with its block's words to Command. What is learnt gathers in the
 * caller's SwayMapping, which is not cleared here: it must start zeroed, and is then shared by all
 * the included files. MappedOutput reads the result at the end.
 */
#include "SwayReplies.h"

#include "CompositorSettings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The first `what` in [begin, end); nullptr for none.
const char *Find(const char *begin, const char *end, const char *what) {
    const std::size_t length = std::strlen(what);
    // The bound keeps memcmp within the range, so ranges need no terminator of their own. A null
    // `begin` finds nothing.
    for (const char *at = begin; at && at + length <= end; ++at)
        if (std::memcmp(at, what, length) == 0)
            return at;
    return nullptr;
}

// Where the value of the member `key` begins in [begin, end), past its
// colon: the first such member there; nullptr for none.
const char *ValueOf(const char *begin, const char *end, const char *key) {
    char quoted[64];
    std::snprintf(quoted, sizeof quoted, "\"%s\"", key);
    // The quoted text counts only with a colon after it: in "type": "name", "name" is a value and
    // the search goes on. Nesting is not looked at, so a member of an inner object is found too,
    // and the range passed must be narrow enough.
    for (const char *at = Find(begin, end, quoted); at; at = Find(at + 1, end, quoted)) {
        const char *c = at + std::strlen(quoted);
        while (c < end && std::isspace(static_cast<unsigned char>(*c)))
            ++c;
        if (c < end && *c == ':') {
            for (++c; c < end && std::isspace(static_cast<unsigned char>(*c));)
                ++c;
            return c;
        }
    }
    return nullptr;
}

// A JSON string at `at` (its opening quote), its escapes read, into
// `text`; false where there is none, or it does not fit. A character
// beyond ASCII is kept as '?': no name here needs it.
bool JsonString(const char *at, const char *end, char *text, std::size_t size) {
    // A null `at` is let in on purpose: the result of ValueOf can be passed straight on, and a
    // missing member reads as no string. On false, `text` may hold a part without its terminator,
    // so a caller either ignores it or zero-fills it first.
    if (!at || at >= end || *at != '"' || size == 0)
        return false;
    std::size_t used = 0;
    for (const char *c = at + 1; c < end; ++c) {
        char next = *c;
        if (next == '"') {
            text[used] = '\0';
            return true;
        }
        if (next == '\\') {
            if (++c >= end)
                return false;
            switch (*c) {
            case 'n':
                next = '\n';
                break;
            case 't':
                next = '\t';
                break;
            case 'r':
                next = '\r';
                break;
            case 'b':
                next = '\b';
                break;
            case 'f':
                next = '\f';
                break;
            case 'u': {
                // The u and its four digits must all stand before `end`.
                if (end - c < 5)
                    return false;
                char digits[5] = {c[1], c[2], c[3], c[4], '\0'};
                const long code = std::strtol(digits, nullptr, 16);
                next = code > 0 && code < 0x80 ? static_cast<char>(code) : '?';
                // Left on the last digit: the loop's own step moves past it.
                c += 4;
                break;
            }
            // The quote, the backslash and the slash stand for themselves.
            default:
                next = *c;
            }
        }
        // One byte is kept for the terminator; a string that does not fit is refused, not cut,
        // since a cut name could match another.
        if (used + 1 >= size)
            return false;
        text[used++] = next;
    }
    return false;
}

// The number of the member `key` in [begin, end).
bool JsonInteger(const char *begin, const char *end, const char *key, int &value) {
    const char *at = ValueOf(begin, end, key);
    if (!at)
        return false;
    // strtol stops by itself at the comma or brace after the number; where it took no digit,
    // `stop` has not moved and the member is no number.
    char *stop;
    value = static_cast<int>(std::strtol(at, &stop, 10));
    return stop != at;
}

// A word of a configuration line, from `at`: quoted ('' or "", a
// backslash keeping the next character) or up to a space; false at the
// line's end. `at` is moved past it.
bool Word(const char *&at, char *word, std::size_t size) {
    while (*at == ' ' || *at == '\t')
        ++at;
    if (!*at)
        return false;
    std::size_t used = 0;
    char quote = 0;
    // Quotes may open and close inside a word, and a space ends it only outside them: a"b c"d is
    // the one word ab cd. The other kind of quote inside a quoted part is kept as a character.
    for (; *at && (quote || (*at != ' ' && *at != '\t')); ++at) {
        if (!quote && (*at == '"' || *at == '\'')) {
            quote = *at;
            continue;
        }
        if (quote && *at == quote) {
            quote = 0;
            continue;
        }
        if (*at == '\\' && at[1])
            ++at;
        // A word too long is cut to size - 1 characters, but still read to its end, so that its
        // rest is not taken for the next word.
        if (used + 1 < size)
            word[used++] = *at;
    }
    word[used] = '\0';
    return true;
}

// Limits of the fixed buffers: words beyond the sixteenth of a line are dropped, a word keeps at
// most 255 characters, and blocks nested deeper than eight are counted without their words.
constexpr int MostWords = 16;
constexpr std::size_t WordSize = 256;
constexpr int MostDepth = 8;

// A line of the configuration as words, the variables put in.
int Words(const char *line, const SwayMapping &mapping, char (*words)[WordSize]) {
    int count = 0;
    for (const char *at = line; count < MostWords && Word(at, words[count], WordSize); ++count)
        for (int v = 0; v < mapping.variableCount; ++v)
            if (std::strcmp(words[count], mapping.variables[v][0]) == 0)
                std::snprintf(words[count], WordSize, "%s", mapping.variables[v][1]);
    return count;
}

// A command, with the words of the blocks it stands in before it.
void Command(char (*words)[WordSize], int count, const char *identifier, SwayMapping &mapping,
             void (*included)(const char *, void *), void *context) {
    if (count >= 3 && std::strcmp(words[0], "set") == 0 && words[1][0] == '$') {
        int v = 0;
        while (v < mapping.variableCount && std::strcmp(mapping.variables[v][0], words[1]) != 0)
            ++v;
        // The slot after the last one is taken for a new name; 32 is the size of the table in
        // SwayMapping, and a name that finds it full is passed over.
        if (v == mapping.variableCount && v < 32)
            ++mapping.variableCount;
        if (v < 32) {
            std::snprintf(mapping.variables[v][0], sizeof mapping.variables[v][0], "%s", words[1]);
            std::snprintf(mapping.variables[v][1], sizeof mapping.variables[v][1], "%s", words[2]);
        }
        return;
    }
    // The files are read here, before the next line of this one, so a later line can still
    // override what they set.
    if (count >= 2 && std::strcmp(words[0], "include") == 0) {
        if (included)
            included(words[1], context);
        return;
    }
    // What is left of interest has the shape: input, a device, map_to_output, an output. A block
    // was already flattened to this by ReadSwayMapping.
    if (count < 4 || std::strcmp(words[0], "input") != 0 ||
        std::strcmp(words[2], "map_to_output") != 0)
        return;
    char *slot = std::strcmp(words[1], identifier) == 0     ? mapping.own
                 : std::strcmp(words[1], "type:touch") == 0 ? mapping.byType
                 : std::strcmp(words[1], "*") == 0          ? mapping.wildcard
                                                            : nullptr;
    // Each match overwrites the one before, which makes the last one hold. The three slots are of
    // one size, so that of `own` does for all.
    if (slot)
        std::snprintf(slot, sizeof mapping.own, "%s", words[3]);
}

} // namespace

bool FindSwayTouchInput(const char *inputs, const char *name, SwayTouchInput &input) {
    input = SwayTouchInput{};
    const char *end = inputs + std::strlen(inputs);
    const char *next = nullptr;
    // The record starts at the identifier's value, so name, type and matrix are looked for after
    // it, up to the next identifier.
    for (const char *at = ValueOf(inputs, end, "identifier"); at; at = next) {
        // One device's record: up to the next identifier.
        next = ValueOf(at, end, "identifier");
        const char *recordEnd = next ? next : end;
        char value[256];
        if (!JsonString(ValueOf(at, recordEnd, "name"), recordEnd, value, sizeof value) ||
            std::strcmp(value, name) != 0)
            continue;
        // One piece of hardware may show as several devices of the same name; only the touch one
        // is wanted.
        if (!JsonString(ValueOf(at, recordEnd, "type"), recordEnd, value, sizeof value) ||
            std::strcmp(value, "touch") != 0)
            continue;
        if (!JsonString(at, recordEnd, input.identifier, sizeof input.identifier))
            return false;
        if (const char *list = ValueOf(at, recordEnd, "calibration_matrix")) {
            // The numbers are copied from the opening bracket up to, not with, the closing one.
            // Without a list, or with one too long for the buffer, hasMatrix stays false and the
            // device still counts as found.
            const char *close = Find(list, recordEnd, "]");
            char numbers[512];
            if (close && close - list < static_cast<long>(sizeof numbers)) {
                std::snprintf(numbers, sizeof numbers, "%.*s", static_cast<int>(close - list),
                              list);
                input.hasMatrix = SixNumbers(numbers, input.matrix);
            }
        }
        return true;
    }
    return false;
}

bool FindSwayOutputAt(const char *outputs, const ScreenArea &area, SwayOutputName &output) {
    output = SwayOutputName{};
    const char *end = outputs + std::strlen(outputs);
    const char *next = nullptr;
    // The marker is matched to the letter, its one space included, as the raw reply spells it.
    for (const char *at = Find(outputs, end, "\"type\": \"output\""); at; at = next) {
        next = Find(at + 1, end, "\"type\": \"output\"");
        const char *recordEnd = next ? next : end;
        const char *rect = ValueOf(at, recordEnd, "rect");
        // The rectangle holds no inner object, so the first closing brace ends it; x, y, width and
        // height are read within it alone, not from a mode or another member of the output.
        const char *rectEnd = rect ? Find(rect, recordEnd, "}") : nullptr;
        ScreenArea placed{};
        if (!rectEnd || !JsonInteger(rect, rectEnd, "x", placed.x) ||
            !JsonInteger(rect, rectEnd, "y", placed.y) ||
            !JsonInteger(rect, rectEnd, "width", placed.width) ||
            !JsonInteger(rect, rectEnd, "height", placed.height))
            continue;
        // Place and size must both be equal: an output at 0,0 of 1920x1080 is not the one for an
        // area at 0,0 of 1280x720.
        if (placed.x != area.x || placed.y != area.y || placed.width != area.width ||
            placed.height != area.height)
            continue;
        if (!JsonString(ValueOf(rectEnd, recordEnd, "name"), recordEnd, output.name,
                        sizeof output.name))
            return false;
        // Zero-filled, as JsonString's answer is not looked at below: a missing member stays empty
        // and becomes Unknown, and one too long keeps its first 127 characters, terminated.
        char make[128] = "", model[128] = "", serial[128] = "";
        JsonString(ValueOf(at, recordEnd, "make"), recordEnd, make, sizeof make);
        JsonString(ValueOf(at, recordEnd, "model"), recordEnd, model, sizeof model);
        JsonString(ValueOf(at, recordEnd, "serial"), recordEnd, serial, sizeof serial);
        std::snprintf(output.described, sizeof output.described, "%s %s %s",
                      make[0] ? make : "Unknown", model[0] ? model : "Unknown",
                      serial[0] ? serial : "Unknown");
        return true;
    }
    return false;
}

bool SwayConfigurationText(const char *reply, char *text, std::size_t size) {
    const char *end = reply + std::strlen(reply);
    // The escapes must be undone first: the \n of the reply become the line ends ReadSwayMapping
    // splits on.
    return JsonString(ValueOf(reply, end, "config"), end, text, size);
}

void ReadSwayMapping(const char *text, const char *identifier, SwayMapping &mapping,
                     void (*included)(const char *pattern, void *context), void *context) {
    // The words of the blocks the line stands in, and how many each has.
    char blockWords[MostDepth][MostWords][WordSize];
    int blockCounts[MostDepth] = {};
    // Blocks are counted anew in each call, so those open in an including file do not reach into
    // the included one.
    int depth = 0;
    char line[4096];
    for (const char *at = text; *at;) {
        // One logical line: a backslash at the end joins the next.
        std::size_t used = 0;
        while (*at && *at != '\n') {
            // The backslash and the line end are both dropped and nothing is put in their place.
            if (*at == '\\' && at[1] == '\n') {
                at += 2;
                continue;
            }
            if (used + 1 < sizeof line)
                line[used++] = *at;
            ++at;
        }
        if (*at)
            ++at;
        line[used] = '\0';
        const char *start = line;
        while (*start == ' ' || *start == '\t')
            ++start;
        if (*start == '#' || !*start)
            continue;
        char words[MostWords][WordSize];
        const int count = Words(start, mapping, words);
        if (count == 1 && std::strcmp(words[0], "}") == 0) {
            if (depth > 0)
                --depth;
            continue;
        }
        // The words of the blocks first, then the line's own.
        char command[MostWords][WordSize];
        int total = 0;
        for (int d = 0; d < depth && d < MostDepth; ++d)
            for (int w = 0; w < blockCounts[d] && total < MostWords; ++w)
                std::memcpy(command[total++], blockWords[d][w], WordSize);
        // An opening line such as: input type:touch { keeps its first two words. A line within,
        // map_to_output HDMI-A-1, then becomes: input type:touch map_to_output HDMI-A-1, the same
        // as if written on one line.
        const bool opens = count > 0 && std::strcmp(words[count - 1], "{") == 0;
        for (int w = 0; w < count - (opens ? 1 : 0) && total < MostWords; ++w)
            std::memcpy(command[total++], words[w], WordSize);
        if (opens) {
            if (depth < MostDepth) {
                blockCounts[depth] = count - 1;
                for (int w = 0; w + 1 < count; ++w)
                    std::memcpy(blockWords[depth][w], words[w], WordSize);
            }
            // Counted even where the words were not kept, so that each closing brace still matches
            // its own block.
            ++depth;
            continue;
        }
        Command(command, total, identifier, mapping, included, context);
    }
}

const char *MappedOutput(const SwayMapping &mapping) {
    // The most specific one that is set wins, whatever the order in the files: with byType DP-1
    // and wildcard HDMI-A-1, the answer is DP-1.
    return mapping.own[0] ? mapping.own : mapping.byType[0] ? mapping.byType : mapping.wildcard;
}
