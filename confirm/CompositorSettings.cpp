/*
 * Extracts six calibration numbers from labwc's XML, niri's KDL or the value busctl prints for
 * KWin, and builds KWin's object path from a device node. The two file readers first overwrite
 * comments with spaces, then narrow a pair of pointers from the whole text to the section, the
 * device or block, and the setting itself. The span left is copied out and its numbers are read
 * with strtod. Since the blanking writes into the caller's text, that text must be writable and
 * end in a NUL.
 */
#include "CompositorSettings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Every run from `open` to `close` (or to the end) made spaces, line
// breaks kept, so that nothing found afterwards lies in a comment.
void Blank(char *text, const char *open, const char *close) {
    // Overwriting keeps the text's length, and the line breaks left in place still end KDL nodes.
    // An unclosed comment runs to the NUL, where the search then ends.
    for (char *at = std::strstr(text, open); at; at = std::strstr(at, open)) {
        char *end = std::strstr(at + std::strlen(open), close);
        end = end ? end + std::strlen(close) : at + std::strlen(at);
        for (char *c = at; c < end; ++c)
            if (*c != '\n')
                *c = ' ';
        at = end;
    }
}

// The numbers of a text, whatever stands between them, at most `most`:
// how many were read.
int Numbers(const char *text, double *numbers, int most) {
    // A character at which strtod can read no number is stepped over, so "[ 1.0, 0.5 ]" gives 1.0
    // and 0.5. To notice surplus numbers, a caller asks for one more than it expects.
    int count = 0;
    for (const char *at = text; *at && count < most;) {
        char *end;
        const double value = std::strtod(at, &end);
        if (end == at) {
            ++at;
            continue;
        }
        numbers[count++] = value;
        at = end;
    }
    return count;
}

// The first `what` in [begin, end); nullptr for none.
const char *Find(const char *begin, const char *end, const char *what) {
    // The span does not end in a NUL, so strstr would run past `end` into the next device or
    // section. Here a match must lie wholly before `end`.
    const std::size_t length = std::strlen(what);
    for (const char *at = begin; at + length <= end; ++at)
        if (std::memcmp(at, what, length) == 0)
            return at;
    return nullptr;
}

// An XML attribute's value with the five entities XML itself defines, into
// `value`; "" where the tag [tag, end) has no such attribute.
void Attribute(const char *tag, const char *end, const char *name, char *value, std::size_t size) {
    value[0] = '\0';
    const std::size_t length = std::strlen(name);
    for (const char *at = Find(tag, end, name); at; at = Find(at + 1, end, name)) {
        // White space must precede the name, or "category" would also be found at the end of
        // "subcategory".
        if (at > tag && !std::isspace(static_cast<unsigned char>(at[-1])))
            continue;
        const char *c = at + length;
        while (c < end && std::isspace(static_cast<unsigned char>(*c)))
            ++c;
        if (c >= end || *c != '=')
            continue;
        for (++c; c < end && std::isspace(static_cast<unsigned char>(*c));)
            ++c;
        if (c >= end || (*c != '"' && *c != '\''))
            continue;
        const char quote = *c++;
        std::size_t used = 0;
        static const struct {
            const char *entity;
            char c;
        } entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        // The closing quote must be the kind that opened the value. A value longer than the buffer
        // is cut, with room kept for the NUL.
        while (c < end && *c != quote && used + 1 < size) {
            char next = *c++;
            // `c` is already past the "&", hence `c - 1`. For "&lt;" the character becomes "<" and
            // `c` moves on by the 3 characters left. An unknown entity is copied as it stands.
            for (const auto &e : entities)
                if (next == '&' && std::strncmp(c - 1, e.entity, std::strlen(e.entity)) == 0) {
                    next = e.c;
                    c += std::strlen(e.entity) - 1;
                    break;
                }
            value[used++] = next;
        }
        value[used] = '\0';
        return;
    }
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Whether `word` stands at `at` as a whole KDL node name.
bool NodeAt(const char *text, const char *at, const char *word) {
    // The characters on both sides are checked, so "touch" is not found in "touchpad".
    // `at[length]` is read only after a full match, so it is at most the text's NUL.
    const std::size_t length = std::strlen(word);
    return std::strncmp(at, word, length) == 0 && (at == text || !IsNameChar(at[-1])) &&
           !IsNameChar(at[length]);
}

// Whether the node at `at` is commented out by "/-" before it.
bool SlashDashed(const char *from, const char *at) {
    // Blanks may stand between the mark and the node, as in "/- touch". `from` keeps the walk from
    // leaving the enclosing block.
    while (at > from && (at[-1] == ' ' || at[-1] == '\t'))
        --at;
    return at - from >= 2 && at[-2] == '/' && at[-1] == '-';
}

// At a string's opening quote, its closing one: its braces are no block's.
const char *StringEnd(const char *c, const char *to) {
    // The character after a backslash is skipped, so an escaped quote does not end the string.
    for (++c; c < to && *c != '"'; ++c)
        if (*c == '\\')
            ++c;
    return c;
}

// The "}" that closes the block whose "{" is at `brace`; nullptr for none.
const char *BlockEnd(const char *brace, const char *to) {
    // The opening brace itself raises the depth to 1. For "{ a { } }" it goes 1, 2, 1, 0, and the
    // last brace is returned.
    int depth = 0;
    for (const char *c = brace; c < to; ++c) {
        if (*c == '"')
            c = StringEnd(c, to);
        else if (*c == '{')
            ++depth;
        else if (*c == '}' && --depth == 0)
            return c;
    }
    return nullptr;
}

// The inside of the block of node `word` at depth 0 of [from, to): just
// after its "{" and at its "}". False where there is none.
bool Block(const char *text, const char *from, const char *to, const char *word, const char *&open,
           const char *&close) {
    int depth = 0;
    for (const char *c = from; c < to; ++c) {
        if (*c == '"') {
            c = StringEnd(c, to);
            continue;
        }
        if (*c == '{') {
            ++depth;
        } else if (*c == '}') {
            // A node after "/-" is not taken, but its braces still count, so what it contains lies
            // at depth 1 or more and is not found either.
            --depth;
        } else if (depth == 0 && NodeAt(text, c, word) && !SlashDashed(from, c)) {
            // Arguments may stand between the name and its brace. A line break or ";" first means
            // a node without a block, and the search goes on with later nodes.
            const char *brace = c + std::strlen(word);
            while (brace < to && *brace != '{' && *brace != '\n' && *brace != ';')
                ++brace;
            if (brace >= to || *brace != '{')
                continue;
            close = BlockEnd(brace, to);
            open = brace + 1;
            return close != nullptr;
        }
    }
    return false;
}

} // namespace

bool SixNumbers(const char *text, double (&numbers)[6]) {
    return Numbers(text, numbers, 6) == 6;
}

// Walks the <device> elements once, keeping the first usable matrix of each of three kinds, and
// picks by rank only at the end, so a later device of the panel's own name still wins over an
// earlier "default".
bool LabwcCalibrationMatrix(char *rcXml, const char *name, double (&matrix)[6]) {
    Blank(rcXml, "<!--", "-->");
    const char *start = std::strstr(rcXml, "<libinput");
    if (!start)
        return false;
    const char *end = std::strstr(start, "</libinput>");
    if (!end)
        end = start + std::strlen(start);
    // The first of each kind that sets a matrix: by name, "touch", "default".
    bool found[3] = {};
    double matrices[3][6];
    for (const char *at = Find(start, end, "<device"); at; at = Find(at + 1, end, "<device")) {
        const char *tag = at + 7;
        // Passes over longer element names that merely begin with "<device".
        if (!std::isspace(static_cast<unsigned char>(*tag)) && *tag != '>')
            continue;
        const char *tagEnd = Find(tag, end, ">");
        if (!tagEnd)
            break;
        const char *close = Find(tagEnd, end, "</device>");
        if (!close)
            close = end;
        const char *value = Find(tagEnd, close, "<calibrationMatrix>");
        const char *valueEnd = value ? Find(value, close, "</calibrationMatrix>") : nullptr;
        // A device without a matrix does not take its kind's place, so a later one of the same
        // category can still supply it.
        if (!valueEnd)
            continue;
        char category[512];
        Attribute(tag, tagEnd, "category", category, sizeof category);
        const int kind = std::strcmp(category, name) == 0        ? 0
                         : std::strcmp(category, "touch") == 0   ? 1
                         : std::strcmp(category, "default") == 0 ? 2
                                                                 : -1;
        if (kind < 0 || found[kind])
            continue;
        char numbers[512];
        // 19 is the length of "<calibrationMatrix>", at which `value` points.
        const int length = static_cast<int>(valueEnd - value) - 19;
        std::snprintf(numbers, sizeof numbers, "%.*s", length, value + 19);
        // Fewer than six numbers leave `found` false, and a later device of this kind gets its
        // turn.
        found[kind] = SixNumbers(numbers, matrices[kind]);
    }
    for (int kind = 0; kind < 3; ++kind)
        if (found[kind]) {
            std::memcpy(matrix, matrices[kind], sizeof matrix);
            return true;
        }
    return false;
}

bool NiriCalibrationMatrix(char *kdl, double (&matrix)[6]) {
    Blank(kdl, "/*", "*/");
    Blank(kdl, "//", "\n");
    const char *end = kdl + std::strlen(kdl);
    const char *inputOpen, *inputClose, *touchOpen, *touchClose;
    if (!Block(kdl, kdl, end, "input", inputOpen, inputClose) ||
        !Block(kdl, inputOpen, inputClose, "touch", touchOpen, touchClose))
        return false;
    int depth = 0;
    for (const char *c = touchOpen; c < touchClose; ++c) {
        if (*c == '"') {
            c = StringEnd(c, touchClose);
            continue;
        }
        // Only nodes directly within the touch block count, not those in a block nested in it.
        depth += *c == '{' ? 1 : *c == '}' ? -1 : 0;
        if (depth != 0 || !NodeAt(kdl, c, "calibration-matrix") || SlashDashed(touchOpen, c))
            continue;
        // 18 is the length of "calibration-matrix". The numbers run to the end of the line or a
        // ";", and the first such node decides, even if it does not hold six.
        const char *line = c + 18;
        while (line < touchClose && *line != '\n' && *line != ';')
            ++line;
        char numbers[512];
        std::snprintf(numbers, sizeof numbers, "%.*s", static_cast<int>(line - c - 18), c + 18);
        return SixNumbers(numbers, matrix);
    }
    return false;
}

bool KWinInputDeviceObject(const char *node, char *path, std::size_t size) {
    const char *slash = std::strrchr(node, '/');
    const char *name = slash ? slash + 1 : node;
    if (!*name)
        return false;
    for (const char *c = name; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return false;
    const int written = std::snprintf(path, size, "/org/kde/KWin/InputDevice/%s", name);
    // A path that did not fit is refused, as its cut form would name another object.
    return written > 0 && static_cast<std::size_t>(written) < size;
}

// Tells the two forms apart by the type signature busctl prints first. `matrix` and `form` are
// written only once all numbers have been checked, so they keep their values on false.
bool KWinCalibrationMatrix(const char *value, double (&matrix)[6], KWinMatrixForm *form) {
    while (std::isspace(static_cast<unsigned char>(*value)))
        ++value;
    double numbers[18];
    if (std::strncmp(value, "ad ", 3) == 0) {
        // The count first, then the 16 row by row.
        if (Numbers(value + 3, numbers, 18) != 17 || numbers[0] != 16)
            return false;
        // The count is at index 0, so a b c are at 1 to 3 and d e f at 5 to 7, with index 4 the
        // unused last number of the first row.
        const int rowByRow[6] = {1, 2, 3, 5, 6, 7};
        for (int i = 0; i < 6; ++i)
            matrix[i] = numbers[rowByRow[i]];
        if (form)
            *form = KWinMatrixForm::Doubles;
        return true;
    }
    if (std::strncmp(value, "s \"", 3) != 0)
        return false;
    const char *end = std::strchr(value + 3, '"');
    char text[1024];
    if (!end || end - value - 3 >= static_cast<long>(sizeof text))
        return false;
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(end - value - 3), value + 3);
    // Column by column: a row's next number is four further on.
    if (Numbers(text, numbers, 17) != 16)
        return false;
    // In "a,d,0,0,b,e,0,0,c,f,..." a b c are at 0, 4 and 8, and d e f at 1, 5 and 9.
    const int columnByColumn[6] = {0, 4, 8, 1, 5, 9};
    for (int i = 0; i < 6; ++i)
        matrix[i] = numbers[columnByColumn[i]];
    if (form)
        *form = KWinMatrixForm::Text;
    return true;
}
