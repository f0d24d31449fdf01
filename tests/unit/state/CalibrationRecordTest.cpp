/*
 * Writes calibration records to memory, reads them back and compares the fields, then checks when
 * two data files count as the same calibration. Record catches what a writer prints to a FILE,
 * Bytes makes the file contents that go in, and Text turns them back into something that can be
 * compared and printed. A file that is missing and a file that is empty are kept apart throughout.
 */
#include "state/CalibrationRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The text has to fit into file.bytes, as nothing here checks its length. Even an empty text gives
// a file that is present, with size 0; a missing file is a plain FileBytes{}. No terminating zero
// is copied, so size is what marks the end.
FileBytes Bytes(const std::string &text) {
    FileBytes file;
    file.present = true;
    file.size = text.size();
    std::memcpy(file.bytes, text.data(), text.size());
    return file;
}

// Goes by size and not by a terminator. An empty file gives "" and a missing one "(none)", so the
// two never compare equal.
std::string Text(const FileBytes &file) {
    return file.present ? std::string(file.bytes, file.size) : "(none)";
}

// Calls the given writer on a stream in memory and returns what it wrote.
template <typename Write> std::string Record(Write write) {
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    write(out);
    // The stream sets text and size when it is flushed or closed, so they may be read only after
    // this. The buffer then belongs to the caller, who copies it and frees it.
    std::fclose(out);
    std::string record(text, size);
    std::free(text);
    return record;
}

// A pending calibration comes back from its record as it was, whatever its
// files hold (line breaks, a file with no line break at its end, none).
TEST(CalibrationRecordTest, APendingCalibrationReadsBackWhole) {
    // previousKept and device are left as they start out, to see that what was not set comes back
    // as not set.
    PendingCalibration pending;
    pending.stack = Stack::X;
    pending.previousData = Bytes("40 990 60 980 1");
    pending.newData = Bytes("41 1000\n73 993 1\n");
    pending.panel = 12;
    pending.hadMatrix = true;
    // Values with many digits on purpose: they are compared bit by bit below, so the record has to
    // carry enough of them, up to nine significant digits for a float, to give back the same
    // number.
    const float matrix[9] = {1.0677789f, 0, -0.0427528694f, 0, 1.11304343f, -0.0793478265f, 0,
                             0,          1};
    std::memcpy(pending.previousMatrix, matrix, sizeof matrix);
    pending.holder = {4321, 987654321};
    pending.recordKnown = true;
    pending.recorded = Bytes("40 990 60 980 1");
    const std::string record = Record([&](std::FILE *out) { WritePendingRecord(out, pending); });

    PendingCalibration back;
    ASSERT_TRUE(ReadPendingRecord(record.data(), record.size(), back)) << record;
    EXPECT_EQ(back.stack, Stack::X);
    EXPECT_EQ(Text(back.previousData), "40 990 60 980 1");
    EXPECT_EQ(Text(back.newData), "41 1000\n73 993 1\n");
    EXPECT_EQ(Text(back.previousKept), "(none)");
    EXPECT_EQ(back.panel, 12);
    ASSERT_TRUE(back.hadMatrix);
    EXPECT_EQ(std::memcmp(back.previousMatrix, matrix, sizeof matrix), 0);
    EXPECT_STREQ(back.device, "");
    EXPECT_EQ(back.holder.pid, 4321);
    EXPECT_EQ(back.holder.started, 987654321u);
    EXPECT_TRUE(back.recordKnown);
    EXPECT_EQ(Text(back.recorded), "40 990 60 980 1");

    // A record of the other stack, with no matrix, no holder and no recorded file.
    PendingCalibration udev;
    udev.stack = Stack::Udev;
    std::snprintf(udev.device, sizeof udev.device, "/sys/devices/virtual/input/input20/event20");
    udev.previousKept =
        Bytes("ACTION!=\"remove\", ENV{LIBINPUT_CALIBRATION_MATRIX}=\"1 0 0 0 1 0\"\n");
    const std::string rule = Record([&](std::FILE *out) { WritePendingRecord(out, udev); });
    // Read into the same back as before, which still holds the X record's values. The reader has
    // to reset what this record lacks: hadMatrix was true, the pid 4321 and recordKnown true.
    ASSERT_TRUE(ReadPendingRecord(rule.data(), rule.size(), back)) << rule;
    EXPECT_EQ(back.stack, Stack::Udev);
    EXPECT_EQ(Text(back.previousData), "(none)");
    EXPECT_EQ(Text(back.previousKept), Text(udev.previousKept));
    EXPECT_STREQ(back.device, udev.device);
    EXPECT_FALSE(back.hadMatrix);
    EXPECT_EQ(back.holder.pid, -1);
    EXPECT_FALSE(back.recordKnown);

    // One made where no calibration was ever confirmed says so.
    PendingCalibration fresh;
    // recordKnown with no recorded file is a state of its own: known to be none, unlike the udev
    // record above, where nothing is known.
    fresh.recordKnown = true;
    const std::string none = Record([&](std::FILE *out) { WritePendingRecord(out, fresh); });
    ASSERT_TRUE(ReadPendingRecord(none.data(), none.size(), back)) << none;
    EXPECT_TRUE(back.recordKnown);
    EXPECT_EQ(Text(back.recorded), "(none)");

    // Any record cut short, or with anything after it, is none.
    for (std::size_t length = 0; length < record.size(); ++length)
        EXPECT_FALSE(ReadPendingRecord(record.data(), length, back)) << length;
    // One byte too many is enough: the reader must use up exactly the size it is given.
    const std::string longer = record + "x";
    EXPECT_FALSE(ReadPendingRecord(longer.data(), longer.size(), back));
}

TEST(CalibrationRecordTest, TheConfirmedDataFileReadsBackWhole) {
    // Ordinary contents, an empty file and no file at all; the last two must not come back as each
    // other.
    for (const FileBytes &data : {Bytes("41 1000 73 993 1"), Bytes(""), FileBytes{}}) {
        const std::string record = Record([&](std::FILE *out) { WriteConfirmedRecord(out, data); });
        FileBytes back;
        ASSERT_TRUE(ReadConfirmedRecord(record.data(), record.size(), back)) << record;
        EXPECT_EQ(Text(back), Text(data));
    }
    FileBytes back;
    const std::string wrong = "zelcal confirmed 2\ndata none\n";
    EXPECT_FALSE(ReadConfirmedRecord(wrong.data(), wrong.size(), back));
}

// The same calibration is the same four numbers: a flag set back to 0 to
// calibrate again, or other spacing, changes nothing; other numbers do.
TEST(CalibrationRecordTest, TheSameCalibrationIsTheSameFourNumbers) {
    // clang-format off
    const struct {
        const char *what;
        // With five numbers on both sides, the first four decide. Otherwise the bytes do: a line
        // break at the end makes "garbage" another calibration, while among five numbers it
        // changes nothing.
        FileBytes a, b;
        bool same;
    } cases[] = {
        {"the same", Bytes("41 1000 73 993 1"), Bytes("41 1000 73 993 1"), true},
        {"the flag set back to 0", Bytes("41 1000 73 993 1"), Bytes("41 1000 73 993 0"), true},
        {"other spacing", Bytes("41 1000 73 993 1"), Bytes("41\n1000\n73\n993\n1\n"), true},
        {"another calibration", Bytes("41 1000 73 993 1"), Bytes("42 1000 73 993 1"), false},
        {"none and none", FileBytes{}, FileBytes{}, true},
        {"none and one", FileBytes{}, Bytes("41 1000 73 993 1"), false},
        {"no five numbers, the same bytes", Bytes("garbage"), Bytes("garbage"), true},
        {"no five numbers, other bytes", Bytes("garbage"), Bytes("garbage\n"), false},
        {"five numbers and none", Bytes("41 1000 73 993 1"), Bytes("41 1000 73"), false},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Asked both ways round, since the answer must not depend on which file comes first; the
        // table lists each unequal pair in one order only.
        EXPECT_EQ(SameCalibration(c.a, c.b), c.same) << c.what;
        EXPECT_EQ(SameCalibration(c.b, c.a), c.same) << c.what;
    }
}

} // namespace
