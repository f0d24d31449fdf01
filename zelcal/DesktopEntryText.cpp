#include "DesktopEntryText.h"

#include <cstdio>
#include <cstring>

namespace {

struct Text {
    char *at;
    std::size_t left;
    bool fits = true;

    void Add(const char *piece, std::size_t length) {
        if (length >= left) {
            fits = false;
            return;
        }
        std::memcpy(at, piece, length);
        at += length;
        left -= length;
        *at = '\0';
    }
    void Add(const char *piece) { Add(piece, std::strlen(piece)); }
};

bool Reserved(char c) {
    return std::strchr(" \t\"'\\><~|&;$*?#()`", c) != nullptr;
}

// A word of the Exec key: %% for a %, which would be a field code; in
// double quotes where it holds a reserved character, with the double quote,
// the backquote, the dollar and the backslash escaped by a backslash; every
// backslash then doubled once more, as the string's own escapes are read
// first.
bool AddWord(Text &text, const char *word) {
    bool quoted = *word == '\0';
    for (const char *c = word; *c; ++c) {
        if (*c == '\n' || *c == '\r' || static_cast<unsigned char>(*c) < 0x20)
            return false;
        quoted = quoted || Reserved(*c);
    }
    if (quoted)
        text.Add("\"");
    for (const char *c = word; *c; ++c) {
        if (*c == '%')
            text.Add("%%");
        else if (*c == '\\')
            text.Add(quoted ? "\\\\\\\\" : "\\\\");
        else if (quoted && (*c == '"' || *c == '`' || *c == '$'))
            text.Add(*c == '"' ? "\\\\\"" : *c == '`' ? "\\\\`" : "\\\\$");
        else
            text.Add(c, 1);
    }
    if (quoted)
        text.Add("\"");
    return true;
}

} // namespace

bool FormatWatcherEntry(const char *const *words, char *text, std::size_t size) {
    if (size == 0)
        return false;
    text[0] = '\0';
    Text out{text, size};
    out.Add("[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Touch-panel calibration keeper\n"
            "Comment=Keeps the touch panel's calibration applied as monitors and panels come "
            "and go\n"
            "Exec=");
    for (const char *const *word = words; *word; ++word) {
        if (word != words)
            out.Add(" ");
        if (!AddWord(out, *word))
            return false;
    }
    out.Add("\nTerminal=false\nNoDisplay=true\n");
    return out.fits;
}
