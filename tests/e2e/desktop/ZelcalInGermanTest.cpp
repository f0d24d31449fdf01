// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include "EndingPicture.h"
#include "e2e/kernel/DrawnInGerman.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "zelcal/EndingWords.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// zelcal as a user whose session is in German sees it: its endings on the
// screen and its line, in German; and what it writes, as an English run
// writes it.
class ZelcalInGermanTest : public ZelcalOnX {};

enum class German { RefusedPassword, MissedCheck, Kept };

struct GermanEnding {
    const char *what;
    German scene;
    int status;
    const char *line; // how zelcal's line begins, on standard output where kept
    const char *title;
    const char *reason; // empty: the line, as a sentence
    const char *advice;
    const char *again; // the place to touch to try again, where there is one
};

void PrintTo(const GermanEnding &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalGermanEndingTest : public ZelcalInGermanTest,
                               public ::testing::WithParamInterface<GermanEnding> {};

// Each ending in German, on the screen until a touch dismisses it (zelcal's
// clock stands still), with the cue to close it, and its line in German.
TEST_P(ZelcalGermanEndingTest, TheEndingAndTheLineAreInGerman) {
    const GermanEnding &c = GetParam();
    const DrawnInGerman german;
    ASSERT_TRUE(german.ready) << german.why;
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    const std::string password =
        c.scene == German::RefusedPassword ? "not-the-password" : ZelcalUsers().adminPassword;
    zelcal = StartZelcalAsUser(server->display, password, {}, {InGerman, FrozenClock()});
    if (c.scene != German::RefusedPassword) {
        CalibrateAndWaitForCheck(PROFILE_10BIT, c.scene == German::MissedCheck ? 42 : 0);
        if (HasFatalFailure())
            return;
        TouchTheCrosses();
    }
    const bool kept = c.scene == German::Kept;
    std::string line;
    ASSERT_TRUE(WaitFor([&] {
        line = kept ? StandardOutput(zelcal) : StandardError(zelcal);
        return !line.empty() && line.back() == '\n';
    })) << Said();
    EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    // Without a reason of its own, the ending shows the line as a sentence.
    char sentence[8192];
    AsSentence(line.substr(8, line.size() - 9).c_str(), sentence, sizeof sentence);
    const EndingWords words{c.title, c.reason[0] ? c.reason : sentence, c.advice, c.again};
    EXPECT_TRUE(WaitForScreen(dpy, ExpectedEnding(dpy, Whole, words),
                              std::string("zelcal-german-") + std::to_string(int(c.scene))))
        << Said();
    // Away from the place to try again.
    Tap(*panel, RawX(range, 40, Whole, 1023), RawY(range, 740, Whole, 1023));
    EXPECT_EQ(End().status, c.status);
    if (!kept)
        OldIsInEffect(PROFILE_10BIT);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, ZelcalGermanEndingTest, ::testing::Values(
    GermanEnding{"a refused password", German::RefusedPassword, 1,
                 "zelcal: Authentifizierung abgelehnt oder abgebrochen: die geltende Kalibrierung bleibt, wie sie war\n",
                 "Die Kalibrierung bleibt, wie sie war", "", "", nullptr},
    GermanEnding{"a touch that missed the check", German::MissedCheck, 1,
                 "zelcal: die bisherige Kalibrierung wurde wiederhergestellt: die Berührung am ersten Kreuz lag ",
                 "Die bisherige Kalibrierung gilt wieder",
                 "Eine Berührung bei der Prüfung lag zu weit von ihrem Kreuz entfernt, daher wurde die neue Kalibrierung nicht übernommen.",
                 "Versuchen Sie es noch einmal und tippen Sie jeweils genau in die Mitte des Kreuzes.",
                 "Hier tippen, um es noch einmal zu versuchen"},
    GermanEnding{"kept", German::Kept, 0,
                 "zelcal: die neue Kalibrierung ist übernommen: jede Berührung lag höchstens ",
                 "Die neue Kalibrierung ist übernommen", "Berührungen kommen jetzt dort an, wo Sie tippen.",
                 "", nullptr}));
// clang-format on

// Only the words change: the same touches in German and in English keep the
// same calibration, byte for byte, in the whole map's file and in the X
// server's configuration, and no number has a decimal comma. The numbers
// cross from zelcal to its root part as steps, and back.
TEST_F(ZelcalInGermanTest, TheNumbersWrittenAreTheEnglishOnes) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    const std::string map = DataPath("zelcal");
    const std::string conf = SandboxPath("xorg.conf.d") + "/99-zelcal.conf";
    std::vector<std::string> written[2];
    for (int german = 0; german < 2; ++german) {
        zelcal = StartZelcalAsUser(server->display, ZelcalUsers().adminPassword, {},
                                   german ? std::vector<std::string>{InGerman}
                                          : std::vector<std::string>{});
        CalibrateAndWaitForCheck(PROFILE_10BIT);
        if (HasFatalFailure())
            return;
        TouchTheCrosses();
        EXPECT_EQ(End().status, 0) << Said();
        const std::string kept = german ? "zelcal: die neue Kalibrierung ist übernommen: "
                                        : "zelcal: kept the new calibration: ";
        EXPECT_EQ(StandardOutput(zelcal).rfind(kept, 0), 0u) << Said();
        written[german] = {ReadWholeFile(map), ReadWholeFile(conf)};
    }
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[1][0].find(','), std::string::npos) << written[1][0];
    const std::string matrix = written[1][1].substr(written[1][1].find("TransformationMatrix"));
    EXPECT_EQ(matrix.find(','), std::string::npos) << matrix;
}

} // namespace
