/*
 * Reads and edits one entry of a KConfig text held in memory, and formats the group name and
 * matrix that KWin uses. KdeEntry and KdeEntryReplaced both walk the text with NextLine, use
 * IsHeader and IsGroup to know whether they are inside the wanted group, and ask KeyValue about
 * the lines there. The matrix functions share Sixteen and Number, so both forms carry the same
 * numbers in the same order. No state is kept between calls, and no file on disk is read or
 * written here.
 */
#include "KdeInputSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A line of the text: [begin, end), end at its line break or the text's end.
struct Line {
    const char *begin, *end;
};

// `at` is the cursor: it moves past the line break, which stays out of `line`. "a\nb\n" gives "a"
// and "b" and no empty third line.
bool NextLine(const char *text, std::size_t length, const char *&at, Line &line) {
    const char *stop = text + length;
    if (at >= stop)
        return false;
    line.begin = at;
    const char *brk = static_cast<const char *>(std::memchr(at, '\n', stop - at));
    line.end = brk ? brk : stop;
    at = brk ? brk + 1 : stop;
    return true;
}

const char *SkipBlanks(const char *c, const char *end) {
    while (c < end && (*c == ' ' || *c == '\t'))
        ++c;
    return c;
}

// A group's header line, "[...]" alone but for blanks around it.
bool IsHeader(const Line &line) {
    const char *c = SkipBlanks(line.begin, line.end);
    return c < line.end && *c == '[';
}

// `group` is compared with its brackets, over the whole trimmed line, so a group whose name merely
// begins the same does not match. The '\r' of a CRLF line is trimmed too.
bool IsGroup(const Line &line, const char *group) {
    const char *c = SkipBlanks(line.begin, line.end);
    const char *end = line.end;
    while (end > c && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
        --end;
    const std::size_t length = std::strlen(group);
    return static_cast<std::size_t>(end - c) == length && std::memcmp(c, group, length) == 0;
}

// The line's value where it sets `key` ("Key=...", "Key = ...",
// "Key[$i]=..."); nullptr where it does not.
const char *KeyValue(const Line &line, const char *key) {
    const char *c = SkipBlanks(line.begin, line.end);
    const std::size_t length = std::strlen(key);
    // This compares only a prefix; the test for '=' at the end is what refuses a longer key. For
    // `key` "Matrix", the line "MatrixOld=1" stops at 'O' and gives nullptr.
    if (static_cast<std::size_t>(line.end - c) < length || std::memcmp(c, key, length) != 0)
        return nullptr;
    c += length;
    if (c < line.end && *c == '[')
        while (c < line.end && *c != '=')
            ++c;
    c = SkipBlanks(c, line.end);
    return c < line.end && *c == '=' ? SkipBlanks(c + 1, line.end) : nullptr;
}

// A number as busctl and KWin read it, without "-0".
void Number(double value, char (&text)[24]) {
    // Anything this small becomes a plain 0, which also drops the sign: -1e-12 is written "0", not
    // "-1e-12".
    if (std::fabs(value) < 5e-10)
        value = 0;
    // Nine significant digits take at most 16 characters, as in "-1.23456789e-308", so 24 bytes
    // hold any double.
    std::snprintf(text, sizeof text, "%.9g", value);
}

void Sixteen(const double (&six)[6], double (&all)[16]) {
    // The six fill the first three columns of the first two rows, and the rest is the identity's:
    // 1,0,0,0,1,0 gives the 4 by 4 identity.
    const double rows[16] = {six[0], six[1], six[2], 0, six[3], six[4], six[5], 0,
                             0,      0,      1,      0, 0,      0,      0,      1};
    std::memcpy(all, rows, sizeof all);
}

} // namespace

bool KWinDeviceGroup(const char *vendor, const char *product, const char *name,
                     char (&group)[KdeGroupSize]) {
    if (!*name)
        return false;
    // Read as unsigned, since the bytes of a UTF-8 name above 0x7f would be negative in a signed
    // char and be refused as control characters.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c)
        if (*c < 0x20 || *c == 0x7f || *c == '[' || *c == ']' || *c == '\\')
            return false;
    const long v = *vendor ? std::strtol(vendor, nullptr, 16) : 0;
    const long p = *product ? std::strtol(product, nullptr, 16) : 0;
    const int written = std::snprintf(group, sizeof group, "[Libinput][%ld][%ld][%s]", v, p, name);
    // snprintf returns the length it needed, so a name that was cut is refused here rather than
    // naming some other group.
    return written > 0 && static_cast<std::size_t>(written) < sizeof group;
}

void KWinMatrixText(const double (&six)[6], char (&text)[KWinMatrixTextSize]) {
    double all[16];
    Sixteen(six, all);
    std::size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < 16; ++i) {
        char number[24];
        Number(all[i], number);
        // `used` stays within `text`: 16 numbers of at most 16 characters with their commas need
        // less than 16 * 24 bytes.
        used += std::snprintf(text + used, sizeof text - used, "%s%s", i ? "," : "", number);
    }
}

int KWinMatrixWords(KWinMatrixForm form, const double (&six)[6],
                    char (&words)[KWinMatrixWordsMost][KWinMatrixTextSize]) {
    if (form == KWinMatrixForm::Text) {
        std::snprintf(words[0], sizeof words[0], "s");
        KWinMatrixText(six, words[1]);
        return 2;
    }
    std::snprintf(words[0], sizeof words[0], "ad");
    std::snprintf(words[1], sizeof words[1], "16");
    double all[16];
    Sixteen(six, all);
    for (int i = 0; i < 16; ++i) {
        char number[24];
        Number(all[i], number);
        std::snprintf(words[2 + i], sizeof words[2 + i], "%s", number);
    }
    return 18;
}

bool KdeEntry(const char *text, const char *group, const char *key, char *value, std::size_t size) {
    const std::size_t length = std::strlen(text);
    bool inGroup = false;
    Line line;
    for (const char *at = text; NextLine(text, length, at, line);) {
        if (IsHeader(line)) {
            // Decided anew at each header, so a group ends where the next one begins, and a group
            // that appears twice is searched in both places.
            inGroup = IsGroup(line, group);
            continue;
        }
        const char *found = inGroup ? KeyValue(line, key) : nullptr;
        if (!found)
            continue;
        const char *end = line.end;
        while (end > found && (end[-1] == '\r' || end[-1] == ' ' || end[-1] == '\t'))
            --end;
        std::snprintf(value, size, "%.*s", static_cast<int>(end - found), found);
        return true;
    }
    return false;
}

bool KdeEntryReplaced(const char *text, std::size_t textLength, const char *group, const char *key,
                      const char *value, char *&out, std::size_t &length) {
    out = nullptr;
    length = 0;
    // Where the key is there already, its first line is replaced where it
    // stands; else it goes just after the group's first header.
    bool inGroup = false, keyThere = false;
    Line line;
    // A first pass only to learn whether the key is there: the second pass writes as it goes, and
    // at the group's header it must know already whether a line to replace comes later.
    for (const char *at = text; NextLine(text, textLength, at, line);) {
        if (IsHeader(line))
            inGroup = IsGroup(line, group);
        else
            keyThere = keyThere || (inGroup && KeyValue(line, key));
    }
    std::FILE *file = open_memstream(&out, &length);
    if (!file)
        return false;
    // Taking the key out counts as written from the start: nothing is inserted, and the matching
    // lines are still dropped below.
    bool groupSeen = false, written = !value;
    inGroup = false;
    for (const char *at = text; NextLine(text, textLength, at, line);) {
        // Added to the length as 0 or 1, so a line is copied with its break, and a last line
        // without one does not gain it.
        const bool brk = line.end < text + textLength;
        if (IsHeader(line)) {
            inGroup = IsGroup(line, group);
            std::fwrite(line.begin, 1, line.end - line.begin + brk, file);
            if (inGroup && !groupSeen && !keyThere && !written) {
                std::fprintf(file, "%s%s=%s\n", brk ? "" : "\n", key, value);
                written = true;
            }
            groupSeen = groupSeen || inGroup;
            continue;
        }
        if (inGroup && KeyValue(line, key)) {
            // Any other line of the key in the group goes, as KConfig would
            // read only one.
            if (!written)
                std::fprintf(file, "%s=%s\n", key, value);
            written = true;
            continue;
        }
        std::fwrite(line.begin, 1, line.end - line.begin + brk, file);
    }
    // Only a group that is not there gets here. The text "a" becomes "a\n\n[G]\nK=V\n"; an empty
    // text becomes "[G]\nK=V\n" with no blank line before it.
    if (!written) {
        if (textLength > 0 && text[textLength - 1] != '\n')
            std::fputc('\n', file);
        std::fprintf(file, "%s%s\n%s=%s\n", textLength > 0 ? "\n" : "", group, key, value);
    }
    // `out` and `length` are settled only once the stream is closed, so neither can be used before
    // this.
    const bool ok = std::fclose(file) == 0;
    if (!ok) {
        std::free(out);
        out = nullptr;
    }
    return ok;
}
