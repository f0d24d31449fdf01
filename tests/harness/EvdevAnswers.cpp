/*
 * Builds the bytes that ioctls on a touchscreen's node fill in, from the panel's model and the
 * state its events have left, and writes them out as a umockdev record. EvdevAnswers takes its
 * axes from AbsCodes, so that the EV_ABS bits and the EVIOCGABS answers name the same ones.
 * IoctlRecord then turns the answers into lines of text. Nothing is kept between calls: a changed
 * state needs new answers.
 */
#include "EvdevAnswers.h"

#include <linux/input.h>
#include <sstream>

namespace {

std::string Hex(const std::string &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Unsigned, because a byte from 0x80 up in a signed char would shift to a negative index into
    // digits.
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

template <typename T> std::string BytesOf(const T &value) {
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

// The kernel's layout of a bit mask: code n is bit n % 8 of byte n / 8. BTN_TOUCH, 330, is bit 2
// of byte 41. A code has to be below bytes * 8.
std::string Bits(std::size_t bytes, const std::vector<int> &codes) {
    std::string bits(bytes, '\0');
    for (int code : codes)
        bits[code / 8] = static_cast<char>(bits[code / 8] | 1 << (code % 8));
    return bits;
}

// The fields are, in order, value, minimum, maximum, fuzz, flat and resolution.
input_absinfo AbsInfo(const TouchscreenModel &model, const EvdevState &state, int code) {
    // The kernel keeps the current value of the single-touch axes and the
    // slot; a multi-touch axis's is per slot (EVIOCGMTSLOTS), and its own
    // stays as it was.
    switch (code) {
    case ABS_X:
        return {state.x, model.minX, model.maxX, 0, 0, 16};
    case ABS_Y:
        return {state.y, model.minY, model.maxY, 0, 0, 16};
    case ABS_MT_SLOT:
        // The maximum is the last slot's index, not the number of slots: 9 for 10 slots.
        return {state.slot, 0, MockedSlots - 1, 0, 0, 0};
    case ABS_MT_TRACKING_ID:
        return {0, 0, 65535, 0, 0, 0};
    case ABS_MT_POSITION_X:
        return {0, model.minX, model.maxX, 0, 0, 16};
    // Only ABS_MT_POSITION_Y comes here, as AbsCodes gives no other code than these six.
    default:
        return {0, model.minY, model.maxY, 0, 0, 16};
    }
}

int SlotValue(const MockedFinger &finger, int code) {
    switch (code) {
    case ABS_MT_POSITION_X:
        return finger.x;
    case ABS_MT_POSITION_Y:
        return finger.y;
    // The tracking id is -1 in a slot with no finger, which is how evdev tells an empty slot.
    default:
        return finger.tracking;
    }
}

// A text padded to the size asked for; ioctl() returns its own length.
IoctlAnswer Text(const char *name, unsigned long request, const std::string &text,
                 std::size_t asked) {
    // "abc" asked for with 255 becomes 255 bytes and a result of 4: its three letters and the
    // closing NUL.
    std::string padded = text;
    padded.resize(asked, '\0');
    return {name, request, -1, static_cast<long>(text.size() + 1), padded};
}

IoctlAnswer Filled(const std::string &name, unsigned long request, const std::string &bytes,
                   long result) {
    return {name, request, -1, result, bytes};
}

} // namespace

std::vector<int> AbsCodes(const TouchscreenModel &model) {
    // A single-touch panel has these two axes whatever legacyAxes says.
    if (!model.multiTouch)
        return {ABS_X, ABS_Y};
    std::vector<int> codes;
    if (model.legacyAxes)
        codes = {ABS_X, ABS_Y};
    // Codes 47, 53, 54 and 57, after 0 and 1 where the panel has the legacy axes too: this order
    // keeps the list ascending.
    for (int code : {ABS_MT_SLOT, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID})
        codes.push_back(code);
    return codes;
}

std::vector<IoctlAnswer> EvdevAnswers(const TouchscreenModel &model, const EvdevState &state) {
    const int version = EV_VERSION;
    const input_id id{static_cast<__u16>(BusOf(model)),
                      static_cast<__u16>(model.usb ? model.vendor : 0),
                      static_cast<__u16>(model.usb ? model.product : 0), 0x0111};
    const std::vector<int> absCodes = AbsCodes(model);
    // The keys held down now, for EVIOCGKEY; EVIOCGBIT(1) below names BTN_TOUCH whether or not it
    // is held.
    const std::vector<int> keys = state.touching ? std::vector<int>{BTN_TOUCH} : std::vector<int>{};
    // Requests for masks return the number of bytes filled in, those for a fixed structure return
    // 0. Kinds of event the panel lacks are answered too, with an empty mask.
    std::vector<IoctlAnswer> answers = {
        Filled("EVIOCGVERSION", EVIOCGVERSION, BytesOf(version), 0),
        Filled("EVIOCGID", EVIOCGID, BytesOf(id), 0),
        Text("EVIOCGNAME(0)", EVIOCGNAME(255), model.name, 255),
        Text("EVIOCGPHYS(0)", EVIOCGPHYS(255), PhysOf(model), 255),
        Text("EVIOCGUNIQ(0)", EVIOCGUNIQ(255), model.usb ? model.serial : "", 255),
        Filled("EVIOCGPROP(0)", EVIOCGPROP(8), Bits(8, {INPUT_PROP_DIRECT}), 8),
        Filled("EVIOCGBIT(0)", EVIOCGBIT(0, 8), Bits(8, {EV_SYN, EV_KEY, EV_ABS}), 8),
        Filled("EVIOCGBIT(1)", EVIOCGBIT(EV_KEY, 96), Bits(96, {BTN_TOUCH}), 96),
        Filled("EVIOCGBIT(2)", EVIOCGBIT(EV_REL, 8), Bits(8, {}), 8),
        Filled("EVIOCGBIT(3)", EVIOCGBIT(EV_ABS, 8), Bits(8, absCodes), 8),
        Filled("EVIOCGBIT(4)", EVIOCGBIT(EV_MSC, 8), Bits(8, {}), 8),
        Filled("EVIOCGBIT(5)", EVIOCGBIT(EV_SW, 8), Bits(8, {}), 8),
        Filled("EVIOCGBIT(17)", EVIOCGBIT(EV_LED, 8), Bits(8, {}), 8),
        Filled("EVIOCGBIT(18)", EVIOCGBIT(EV_SND, 8), Bits(8, {}), 8),
        Filled("EVIOCGBIT(21)", EVIOCGBIT(EV_FF, 16), Bits(16, {}), 16),
        Filled("EVIOCGKEY(0)", EVIOCGKEY(96), Bits(96, keys), 96),
        Filled("EVIOCGLED(0)", EVIOCGLED(8), Bits(8, {}), 8),
        Filled("EVIOCGSW(0)", EVIOCGSW(8), Bits(8, {}), 8),
    };
    for (int code : absCodes)
        // umockdev names the first with no number.
        answers.push_back(
            Filled(code ? "EVIOCGABS(" + std::to_string(code) + ")" : std::string("EVIOCGABS"),
                   EVIOCGABS(code), BytesOf(AbsInfo(model, state, code)), 0));
    if (model.multiTouch)
        for (int code : {ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID}) {
            // The layout of EVIOCGMTSLOTS: the axis's code first, then its value in each slot. Ten
            // slots make 11 values, 44 bytes, and that size is part of the request's number.
            std::vector<__s32> values{code};
            for (const MockedFinger &finger : state.fingers)
                values.push_back(SlotValue(finger, code));
            const std::string bytes(reinterpret_cast<const char *>(values.data()),
                                    values.size() * sizeof(__s32));
            // The three answers share one name and one request number, so the code kept beside
            // them is what tells them apart.
            answers.push_back({"EVIOCGMTSLOTS(0)", EVIOCGMTSLOTS(bytes.size()), code, 0, bytes});
        }
    return answers;
}

std::string IoctlRecord(const std::string &node, const std::vector<IoctlAnswer> &answers) {
    std::ostringstream out;
    out << "@DEV " << node << "\n";
    // One line an answer, as "EVIOCGVERSION 0 01000100" for version 0x010001 on a little-endian
    // machine.
    for (const IoctlAnswer &answer : answers)
        out << answer.name << " " << answer.result << " " << Hex(answer.bytes) << "\n";
    return out.str();
}
