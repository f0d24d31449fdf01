/*
 * Plays scripted finger movements through TouchEndedBy and compares the touches it ends with those
 * each case expects. Down and Up build the frames, Forget stands for a call of
 * ForgetTouchUnderWay, and one TouchProgress carries the finger's state from step to step within a
 * case. Both lists of touches go through Text, so a mismatch prints as coordinates and times.
 */
#include "rootpart/TouchProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One frame of the panel, or ForgetTouchUnderWay where `forget`.
struct Step {
    // When set, the frame is not looked at: the loop makes the forget call and goes on to the next
    // step.
    bool forget;
    PanelFrame frame;
};
Step Down(int x, int y, long ms) {
    return {false, {true, x, y, ms}};
}
Step Up(int x, int y, long ms) {
    return {false, {false, x, y, ms}};
}
const Step Forget{true, {}};

struct Case {
    std::string what;
    std::vector<Step> steps;
    std::vector<RawTouch> touches; // the touches the steps end, in order
};

// One string for the whole list, in order, so that comparing strings compares count, order and all
// four numbers: {100, 200, 10, 60} becomes "(100,200 10-60)". An empty list reads "none" rather
// than as an empty string.
std::string Text(const std::vector<RawTouch> &touches) {
    std::string text;
    for (const RawTouch &t : touches)
        text += "(" + std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                std::to_string(t.downMs) + "-" + std::to_string(t.upMs) + ")";
    return text.empty() ? "none" : text;
}

// The frames, as the kernel's device reports them and libevdev's state has
// them after each, and the touches they end.
TEST(TouchProgressTest, EachLiftOfACountedFingerEndsOneTouchWhereItLifted) {
    // In the case forgotten while down, the frame at 15 still shows the finger down after the
    // forget; counted as a new touch, it would end one at 20. Only the touch from 30 to 40 is
    // expected.
    const std::vector<Case> cases = {
        {"a tap", {Down(100, 200, 10), Up(100, 200, 60)}, {{100, 200, 10, 60}}},
        {"moved while down: where it lifted, from when it went down",
         {Down(100, 200, 10), Down(110, 190, 20), Down(120, 180, 30), Up(120, 180, 40)},
         {{120, 180, 10, 40}}},
        {"the lift's own frame moves it (the state read after SYN_DROPPED)",
         {Down(100, 200, 10), Up(900, 800, 70)},
         {{900, 800, 10, 70}}},
        {"positions with no finger down are no touch",
         {Up(5, 5, 1), Up(6, 6, 2), Down(300, 400, 3), Up(300, 400, 4)},
         {{300, 400, 3, 4}}},
        {"two touches, one each",
         {Down(1, 2, 10), Up(1, 2, 20), Down(3, 4, 30), Up(5, 6, 40)},
         {{1, 2, 10, 20}, {5, 6, 30, 40}}},
        {"forgotten while down: its lift ends nothing, the next touch counts",
         {Down(1, 2, 10), Forget, Down(7, 8, 15), Up(7, 8, 20), Down(3, 4, 30), Up(3, 4, 40)},
         {{3, 4, 30, 40}}},
        {"forgotten with no finger down: the next touch counts",
         {Down(1, 2, 10), Up(1, 2, 20), Forget, Down(3, 4, 30), Up(3, 4, 40)},
         {{1, 2, 10, 20}, {3, 4, 30, 40}}},
        {"a finger that stays down ends nothing", {Down(1, 2, 10), Down(1, 2, 20)}, {}},
    };
    for (const Case &c : cases) {
        // New for each case, so that a finger one case leaves down is not under way in the next.
        TouchProgress progress{};
        std::vector<RawTouch> ended;
        for (const Step &step : c.steps) {
            if (step.forget) {
                ForgetTouchUnderWay(progress);
                continue;
            }
            RawTouch touch{};
            if (TouchEndedBy(progress, step.frame, touch))
                ended.push_back(touch);
        }
        EXPECT_EQ(Text(ended), Text(c.touches)) << c.what;
    }
}

} // namespace
