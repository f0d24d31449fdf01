/*
 * Turns calibration records into text and back, and compares the files held in them. The writers
 * put a header line first, then "NAME VALUE" lines, with a file's bytes following the line that
 * gives their count. The readers move one Reader through the same fields in the same order, so a
 * change on either side needs its match on the other. A read succeeds only when the text is used
 * up exactly; on false the output may be partly filled.
 */
#include "CalibrationRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *PendingHeader = "zelcal unconfirmed 1\n";
constexpr const char *ConfirmedHeader = "zelcal confirmed 1\n";

void WriteFile(std::FILE *out, const char *name, const FileBytes &file) {
    if (!file.present) {
        std::fprintf(out, "%s none\n", name);
        return;
    }
    std::fprintf(out, "%s %zu\n", name, file.size);
    // The bytes go out unescaped, line breaks included, because the count tells ReadFile where
    // they end. A file holding abc becomes "data 3", a line break, abc and one more line break.
    std::fwrite(file.bytes, 1, file.size, out);
    std::fputc('\n', out);
}

// Reads a record from `text`, a field at a time.
struct Reader {
    const char *at;
    const char *end;
};

// The next line, without its line break; false at the end.
bool Line(Reader &r, const char *&line, std::size_t &length) {
    if (r.at >= r.end)
        return false;
    const char *stop = static_cast<const char *>(std::memchr(r.at, '\n', r.end - r.at));
    // A last line without its break counts as cut short, not as a shorter line.
    if (!stop)
        return false;
    line = r.at;
    length = stop - r.at;
    r.at = stop + 1;
    return true;
}

// "NAME VALUE": the value, as a string of its own.
bool Field(Reader &r, const char *name, char *value, std::size_t size) {
    const char *line;
    std::size_t length;
    const std::size_t named = std::strlen(name);
    // Line moves the reader on even where the name then differs, so an optional field has to be
    // tested with Starts first. For "panel 12", `named` is 5 and `length` 8: two characters are
    // copied, and the buffer needs a third for the ending zero.
    if (!Line(r, line, length) || length <= named + 1 || std::strncmp(line, name, named) != 0 ||
        line[named] != ' ' || length - named - 1 >= size)
        return false;
    std::memcpy(value, line + named + 1, length - named - 1);
    value[length - named - 1] = '\0';
    return true;
}

bool ReadFile(Reader &r, const char *name, FileBytes &file) {
    char value[32];
    if (!Field(r, name, value, sizeof value))
        return false;
    file.present = std::strcmp(value, "none") != 0;
    file.size = 0;
    if (!file.present)
        return true;
    char *stop;
    const unsigned long size = std::strtoul(value, &stop, 10);
    // The size is bounded before 1 is added, so the sum cannot wrap, and r.at[size] is looked at
    // only once it is known to lie inside the text. With size 3, at least four bytes must be left
    // and the fourth must be the line break.
    if (*stop || stop == value || size > sizeof file.bytes ||
        static_cast<unsigned long>(r.end - r.at) < size + 1 || r.at[size] != '\n')
        return false;
    std::memcpy(file.bytes, r.at, size);
    file.size = size;
    r.at += size + 1;
    return true;
}

// Whether what is left begins with `start`.
bool Starts(const Reader &r, const char *start) {
    const std::size_t length = std::strlen(start);
    return static_cast<std::size_t>(r.end - r.at) > length && std::memcmp(r.at, start, length) == 0;
}

bool Header(Reader &r, const char *header) {
    const std::size_t length = std::strlen(header);
    if (static_cast<std::size_t>(r.end - r.at) < length || std::memcmp(r.at, header, length) != 0)
        return false;
    r.at += length;
    return true;
}

} // namespace

bool WritePendingRecord(std::FILE *out, const PendingCalibration &pending) {
    std::fputs(PendingHeader, out);
    std::fprintf(out, "stack %s\n", pending.stack == Stack::X ? "x" : "udev");
    std::fprintf(out, "panel %d\n", pending.panel);
    if (pending.hadMatrix) {
        std::fputs("matrix", out);
        // Nine significant digits are enough for strtof to give back the very same float.
        for (float value : pending.previousMatrix)
            std::fprintf(out, " %.9g", static_cast<double>(value));
        std::fputc('\n', out);
    } else {
        std::fputs("matrix none\n", out);
    }
    // An empty folder needs a word of its own, since Field refuses an empty value.
    std::fprintf(out, "device %s\n", pending.device[0] ? pending.device : "none");
    if (pending.holder.pid > 0)
        std::fprintf(out, "holder %d %llu\n", pending.holder.pid, pending.holder.started);
    // Leaving the field out is what reads back as not known; a known absence is written as
    // "confirmed none".
    if (pending.recordKnown)
        WriteFile(out, "confirmed", pending.recorded);
    WriteFile(out, "data", pending.previousData);
    WriteFile(out, "new", pending.newData);
    WriteFile(out, "kept", pending.previousKept);
    // The stream's error flag stays set, so one test covers the writes above. Bytes still buffered
    // can fail later, when the stream is flushed or closed.
    return std::ferror(out) == 0;
}

bool ReadPendingRecord(const char *text, std::size_t length, PendingCalibration &pending) {
    Reader r{text, text + length};
    char value[256];
    if (!Header(r, PendingHeader) || !Field(r, "stack", value, sizeof value))
        return false;
    if (std::strcmp(value, "x") == 0)
        pending.stack = Stack::X;
    else if (std::strcmp(value, "udev") == 0)
        pending.stack = Stack::Udev;
    else
        return false;
    char *stop;
    if (!Field(r, "panel", value, sizeof value))
        return false;
    pending.panel = static_cast<int>(std::strtol(value, &stop, 10));
    if (*stop || stop == value || !Field(r, "matrix", value, sizeof value))
        return false;
    pending.hadMatrix = std::strcmp(value, "none") != 0;
    const char *number = value;
    for (int i = 0; pending.hadMatrix && i < 9; ++i) {
        pending.previousMatrix[i] = std::strtof(number, &stop);
        // No progress means fewer than nine numbers; anything left after the ninth is refused
        // below.
        if (stop == number)
            return false;
        number = stop;
    }
    if (pending.hadMatrix && *number)
        return false;
    if (!Field(r, "device", pending.device, sizeof pending.device))
        return false;
    if (std::strcmp(pending.device, "none") == 0)
        pending.device[0] = '\0';
    // A record written before the holder was kept has none.
    pending.holder = ProcessMark{};
    if (Starts(r, "holder ")) {
        // %n does not add to sscanf's count, so 2 still means both numbers were read, and `used`
        // shows whether anything trails them.
        int used = 0;
        if (!Field(r, "holder", value, sizeof value) ||
            std::sscanf(value, "%d %llu%n", &pending.holder.pid, &pending.holder.started, &used) !=
                2 ||
            value[used] != '\0' || pending.holder.pid <= 0)
            return false;
    }
    // Nor the confirmed one, as it was.
    pending.recorded = FileBytes{};
    pending.recordKnown = Starts(r, "confirmed ");
    if (pending.recordKnown && !ReadFile(r, "confirmed", pending.recorded))
        return false;
    return ReadFile(r, "data", pending.previousData) && ReadFile(r, "new", pending.newData) &&
           ReadFile(r, "kept", pending.previousKept) && r.at == r.end;
}

bool WriteConfirmedRecord(std::FILE *out, const FileBytes &data) {
    std::fputs(ConfirmedHeader, out);
    WriteFile(out, "data", data);
    return std::ferror(out) == 0;
}

bool ReadConfirmedRecord(const char *text, std::size_t length, FileBytes &data) {
    Reader r{text, text + length};
    return Header(r, ConfirmedHeader) && ReadFile(r, "data", data) && r.at == r.end;
}

std::optional<CalibData> CalibDataOf(const FileBytes &data) {
    if (!data.present || data.size == 0)
        return std::nullopt;
    // The cast is harmless because a stream opened with "r" does not write to its buffer.
    std::FILE *in = fmemopen(const_cast<char *>(data.bytes), data.size, "r");
    if (!in)
        return std::nullopt;
    std::optional<CalibData> parsed = ParseCalibData(in);
    std::fclose(in);
    return parsed;
}

bool SameCalibration(const FileBytes &a, const FileBytes &b) {
    if (!a.present || !b.present)
        return a.present == b.present;
    const std::optional<CalibData> first = CalibDataOf(a), second = CalibDataOf(b);
    // Only the first four numbers are compared, so "1 2 3 4 0" and "1 2 3 4 1" are the same
    // calibration. If just one side parses, the bytes decide.
    if (first && second)
        return std::memcmp(first->data(), second->data(), 4 * sizeof(int)) == 0;
    return SameBytes(a, b);
}

bool SameBytes(const FileBytes &a, const FileBytes &b) {
    // The sizes are compared first, so memcmp stays within the filled part of both buffers; what
    // lies beyond `size` may be uninitialised.
    return a.present == b.present && a.size == b.size && std::memcmp(a.bytes, b.bytes, a.size) == 0;
}
