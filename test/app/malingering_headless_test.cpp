// The effort check run by the station program headless with a small battery: the cards'
// placements, the results of a right and a wrong answer, and the moments of each phase, of
// the time-out and of the step's end, to the character.

#include "headlessprogram.h"

namespace {

class EffortCheckProgram : public HeadlessProgram {};

TEST_F(EffortCheckProgram, RightWrongAndUnansweredItems) {
    const QStringList args = sessionBattery(QStringLiteral("MALtest1"), QStringLiteral(R"(
  - name: Right
    class: TQFlash
    Caption: CORRECT
    Timeout: 500
  - name: Wrong
    class: TQFlash
    Caption: WRONG
    Timeout: 500
  - name: MALtest1
    class: TQMalingring
    Duration: 2000
    Interval: 1000
    Timeout: 4000
    OnCorrect: Right
    OnError: Wrong
    Sequences: ["5074-74850", "3587-37158", "6029-92608"]
)"));
    // Item 1's second card is up from 3.001 s: its top-right 4 is tapped. Item 2's comes at
    // 7.050 s: its centre 1 is tapped. Item 3's, from 11.550 s, is left alone.
    const RunResult r = run(args, QStringLiteral("3500 touch 70 20\n8000 touch 50 50\n"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Cards of 20..80 % by 5..95 % in thirds; each second card 3 s after its first (2 s card,
    // 1 s pause); after feedback (500 ms) the next item; the unanswered one times out at
    // 15.550 s and the step ends 500 ms later.
    EXPECT_EQ(r.log, QStringList({
                              QStringLiteral("9h 0m 0s 1ms (0)\tStopPlay Default"),
                              QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"Start\"."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"MALtest1\"."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tMALtest1.Date = 05/01/2026"),
                              QStringLiteral("9h 0m 0s 1ms (0)\tMALtest1.Time = 09:00:00"),
                              QStringLiteral("9h 0m 3s 1ms (3000)\tShowDigit \"7\" at 204, 38 of size 205 by 230."),
                              QStringLiteral("9h 0m 3s 1ms (0)\tShowDigit \"4\" at 614, 38 of size 205 by 230."),
                              QStringLiteral("9h 0m 3s 1ms (0)\tShowDigit \"8\" at 409, 268 of size 205 by 231."),
                              QStringLiteral("9h 0m 3s 1ms (0)\tShowDigit \"5\" at 204, 499 of size 205 by 230."),
                              QStringLiteral("9h 0m 3s 1ms (0)\tShowDigit \"0\" at 614, 499 of size 205 by 230."),
                              QStringLiteral("9h 0m 3s 500ms (499)\tTouch at (716, 153)."),
                              QStringLiteral("9h 0m 3s 550ms (50)\tRelease at (716, 153)."),
                              QStringLiteral("9h 0m 3s 550ms (0)\tMALtest1.Response 1 = 4"),
                              QStringLiteral("9h 0m 3s 550ms (0)\tMALtest1.Correct 1 = yes"),
                              QStringLiteral("9h 0m 4s 50ms (500)\tStopPlay Default"),
                              QStringLiteral("9h 0m 7s 50ms (3000)\tShowDigit \"3\" at 204, 38 of size 205 by 230."),
                              QStringLiteral("9h 0m 7s 50ms (0)\tShowDigit \"7\" at 614, 38 of size 205 by 230."),
                              QStringLiteral("9h 0m 7s 50ms (0)\tShowDigit \"1\" at 409, 268 of size 205 by 231."),
                              QStringLiteral("9h 0m 7s 50ms (0)\tShowDigit \"5\" at 204, 499 of size 205 by 230."),
                              QStringLiteral("9h 0m 7s 50ms (0)\tShowDigit \"8\" at 614, 499 of size 205 by 230."),
                              QStringLiteral("9h 0m 8s 0ms (950)\tTouch at (512, 384)."),
                              QStringLiteral("9h 0m 8s 50ms (50)\tRelease at (512, 384)."),
                              QStringLiteral("9h 0m 8s 50ms (0)\tMALtest1.Response 2 = 1"),
                              QStringLiteral("9h 0m 8s 50ms (0)\tMALtest1.Correct 2 = no"),
                              QStringLiteral("9h 0m 8s 550ms (500)\tStopPlay Default"),
                              QStringLiteral("9h 0m 11s 550ms (3000)\tShowDigit \"9\" at 204, 38 of size 205 by 230."),
                              QStringLiteral("9h 0m 11s 550ms (0)\tShowDigit \"2\" at 614, 38 of size 205 by 230."),
                              QStringLiteral("9h 0m 11s 550ms (0)\tShowDigit \"6\" at 409, 268 of size 205 by 231."),
                              QStringLiteral("9h 0m 11s 550ms (0)\tShowDigit \"0\" at 204, 499 of size 205 by 230."),
                              QStringLiteral("9h 0m 11s 550ms (0)\tShowDigit \"8\" at 614, 499 of size 205 by 230."),
                              QStringLiteral("9h 0m 16s 50ms (4500)\tMALtest1.NumberCorrect = 1"),
                     }));
    EXPECT_EQ(r.results, QStringList({
                              QStringLiteral("MALtest1\tDate\t05/01/2026"),
                              QStringLiteral("MALtest1\tTime\t09:00:00"),
                              QStringLiteral("MALtest1\tResponse 1\t4"),
                              QStringLiteral("MALtest1\tCorrect 1\tyes"),
                              QStringLiteral("MALtest1\tResponse 2\t1"),
                              QStringLiteral("MALtest1\tCorrect 2\tno"),
                              QStringLiteral("MALtest1\tNumberCorrect\t1"),
                         }));
}

}  // namespace
