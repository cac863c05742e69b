// Word recognition run by the station program headless, with a small battery per scenario:
// the button placements, every results line and the virtual moments of time-outs, the
// abort and each step's end, to the character.

#include "headlessprogram.h"

namespace {

// The fixture adds nothing. Each test writes its battery, runs the program on a script of timed
// touches, and compares the log and results lines.
class ChoiceProgram : public HeadlessProgram {};

// Button placement: ButtonsArea spans 5 % to 95 % of 1024, which is 51.2 to 972.8. Its top is 45 %
// of 768, or 345.6; these are logged as 51 and 345. The height is 10 % of 768, 76.8, logged as 77.
// Each button is 368 wide, so the left one spans 51 to 419 and the right one 604 to 972.
TEST_F(ChoiceProgram, ScoredTestAnswersTimeOutsAndTheAbort) {
    // The beep is 100 ms of silence, which is why each PlayFileNotify Iddle line comes 100 ms
    // after its PlayFile.
    writeSilentWav(QDir(batteryDir.path()).filePath(QStringLiteral("Beep.wav")), 100);
    // MaxAllowedTimeouts 1 lets one time-out pass; the second sends the run to OnAbort.
    const QStringList args = sessionBattery(QStringLiteral("SpotTheWordTest1"), QStringLiteral(R"(
  - name: SpotTheWordTest1
    class: TQChoice
    Caption: Touch the real word.
    ButtonsArea: {Left: 5, Top: 45, Width: 90, Height: 10}
    Timeout: 15000
    MaxAllowedTimeouts: 1
    OnAbort: TrAbort
    NextFrame: Done
    QuestionData: [";bread;glot", ";plin;chair", ";house;trel", ";vorn;table", ";lamp;drick"]
  - name: Stopping
    class: TQFlash
    Caption: Let's stop this test.
    Timeout: 500
  - name: TrAbort
    class: TQTransit
    Info: Stopping
    NextFrame: Done
  - name: Done
    class: TQInfo
    Caption: Done
    Timeout: 1000
    ButtonVisible: false
)"));
    // Item 1 appears at 1 ms, each answered item's successor at the touch.
    const RunResult r = run(args, QStringLiteral("2000 touch 25 50\n3500 touch 75 50\n4000 touch 75 50\n"));
    // When the exit code is not 0, the errors the program printed are shown.
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Two options over 5..95 % by 45..55 % of 1024 by 768: buttons 5 to 41 % and 59 to 95 %.
    // Item 4 times out 15 s after it appeared (one time-out is allowed); item 5's time-out is
    // one too many: the abort's 500 ms message, then its next step.
    const QStringList expectedLog{
        QStringLiteral("9h 0m 0s 1ms (0)\tStopPlay Default"),
        QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"Start\"."),
        QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"SpotTheWordTest1\"."),
        QStringLiteral("9h 0m 0s 1ms (0)\tSetButton: \"bread\" at 51, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 0s 1ms (0)\tSetButton: \"glot\" at 604, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 0s 1ms (0)\tSpotTheWordTest1.Date = 05/01/2026"),
        QStringLiteral("9h 0m 0s 1ms (0)\tSpotTheWordTest1.Time = 09:00:00"),
        QStringLiteral("9h 0m 2s 0ms (1999)\tTouch at (256, 384)."),
        QStringLiteral("9h 0m 2s 0ms (0)\tSpotTheWordTest1.Response 1 = 1"),
        QStringLiteral("9h 0m 2s 0ms (0)\tSpotTheWordTest1.ResponseTime 1 = 1999"),
        QStringLiteral("9h 0m 2s 0ms (0)\tSetButton: \"plin\" at 51, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 2s 0ms (0)\tSetButton: \"chair\" at 604, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 2s 50ms (50)\tRelease at (256, 384)."),
        QStringLiteral("9h 0m 3s 500ms (1450)\tTouch at (768, 384)."),
        QStringLiteral("9h 0m 3s 500ms (0)\tSpotTheWordTest1.Response 2 = 2"),
        QStringLiteral("9h 0m 3s 500ms (0)\tSpotTheWordTest1.ResponseTime 2 = 1500"),
        QStringLiteral("9h 0m 3s 500ms (0)\tSetButton: \"house\" at 51, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 3s 500ms (0)\tSetButton: \"trel\" at 604, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 3s 550ms (50)\tRelease at (768, 384)."),
        QStringLiteral("9h 0m 4s 0ms (450)\tTouch at (768, 384)."),
        QStringLiteral("9h 0m 4s 0ms (0)\tSpotTheWordTest1.Response 3 = 2"),
        QStringLiteral("9h 0m 4s 0ms (0)\tSpotTheWordTest1.ResponseTime 3 = 500"),
        QStringLiteral("9h 0m 4s 0ms (0)\tSetButton: \"vorn\" at 51, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 4s 0ms (0)\tSetButton: \"table\" at 604, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 4s 50ms (50)\tRelease at (768, 384)."),
        QStringLiteral("9h 0m 19s 0ms (14950)\tPlayFile: \"beep.wav\"."),
        QStringLiteral("9h 0m 19s 0ms (0)\tSpotTheWordTest1.Response 4 = N/A"),
        QStringLiteral("9h 0m 19s 0ms (0)\tSpotTheWordTest1.ResponseTime 4 = 15000"),
        QStringLiteral("9h 0m 19s 0ms (0)\tSetButton: \"lamp\" at 51, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 19s 0ms (0)\tSetButton: \"drick\" at 604, 345 of size 368 by 77."),
        QStringLiteral("9h 0m 19s 100ms (100)\tPlayFileNotify Iddle"),
        QStringLiteral("9h 0m 34s 0ms (14900)\tPlayFile: \"beep.wav\"."),
        QStringLiteral("9h 0m 34s 0ms (0)\tSpotTheWordTest1.Response 5 = N/A"),
        QStringLiteral("9h 0m 34s 0ms (0)\tSpotTheWordTest1.ResponseTime 5 = 15000"),
        QStringLiteral("9h 0m 34s 100ms (100)\tPlayFileNotify Iddle"),
        QStringLiteral("9h 0m 34s 500ms (400)\tStopPlay Default"),
        QStringLiteral("9h 0m 34s 500ms (0)\tGo to frame: \"Done\"."),
        QStringLiteral("9h 0m 35s 500ms (1000)\tStopPlay Default"),
    };
    // Touch 25 50 lands at 25 % of 1024 and 50 % of 768, which is (256, 384), inside the left
    // button: Response 1 = 1. Touch 75 50 gives (768, 384), in the right button. Each release
    // follows its touch by 50 ms. Each response time counts from the item's appearance: 2000 - 1 =
    // 1999, 3500 - 2000 = 1500 and 4000 - 3500 = 500. The time-outs fall at 4000 + 15000 = 19000
    // and 19000 + 15000 = 34000. The abort's message ends at 34500 and Done's time-out at 35500.
    // The bracketed number is the gap to the line before: 14950, for example, runs from the
    // release at 4050 to 19000.
    EXPECT_EQ(r.log, expectedLog);
    // The results hold only the test's own lines, in the order they were logged, without touches,
    // buttons or sounds.
    EXPECT_EQ(r.results, QStringList({
                              QStringLiteral("SpotTheWordTest1\tDate\t05/01/2026"),
                              QStringLiteral("SpotTheWordTest1\tTime\t09:00:00"),
                              QStringLiteral("SpotTheWordTest1\tResponse 1\t1"),
                              QStringLiteral("SpotTheWordTest1\tResponseTime 1\t1999"),
                              QStringLiteral("SpotTheWordTest1\tResponse 2\t2"),
                              QStringLiteral("SpotTheWordTest1\tResponseTime 2\t1500"),
                              QStringLiteral("SpotTheWordTest1\tResponse 3\t2"),
                              QStringLiteral("SpotTheWordTest1\tResponseTime 3\t500"),
                              QStringLiteral("SpotTheWordTest1\tResponse 4\tN/A"),
                              QStringLiteral("SpotTheWordTest1\tResponseTime 4\t15000"),
                              QStringLiteral("SpotTheWordTest1\tResponse 5\tN/A"),
                              QStringLiteral("SpotTheWordTest1\tResponseTime 5\t15000"),
                         }));
}

// The third item has three options, which share the same area as two: its buttons are 205 wide
// instead of 328.
TEST_F(ChoiceProgram, PracticeRightWrongAndTheTimeOutThatEndsIt) {
    // The beep plays only at the third item's time-out here.
    writeSilentWav(QDir(batteryDir.path()).filePath(QStringLiteral("Beep.wav")), 100);
    // Placement: 10 % of 1024 is 102.4 and 60 % of 768 is 460.8, logged as 102 and 460. 20 % of
    // 768 is 153.6, logged as 154. AnswerData names the right button for each item, and
    // MaxAllowedTimeouts 0 makes the first time-out end the test.
    const QStringList args = sessionBattery(QStringLiteral("SpotTheWordPrac"), QStringLiteral(R"(
  - name: Correct
    class: TQFlash
    Caption: That was CORRECT answer.
    Timeout: 1000
  - name: Wrong
    class: TQFlash
    Caption: Sorry, that was WRONG answer.
    Timeout: 1000
  - name: SpotTheWordPrac
    class: TQChoiceExample
    ButtonsArea: {Left: 10, Top: 60, Width: 80, Height: 20}
    Timeout: 10000
    MaxAllowedTimeouts: 0
    OnCorrect: Correct
    OnWrong: Wrong
    QuestionData: [";table;frimp", ";slorn;river", ";garden;pluvet;drake"]
    AnswerData: ["1", "2", "1"]
)"));
    // The right answer at 1.5 s, its feedback to 2.5 s; the wrong one at 3 s, feedback to 4 s,
    // with a tap during it that counts for nothing; the third item times out at 14 s.
    const RunResult r = run(args, QStringLiteral("1500 touch 20 70\n3000 touch 20 70\n3500 touch 80 70\n"));
    // When the exit code is not 0, the errors the program printed are shown.
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Touch 20 70 is (204, 537), in the left button; 80 70 is (819, 537), in the right one. Unlike
    // in the scored test, a response is logged only when its feedback ends. The right answer,
    // touched at 1499 ms, shows Correct until 2500. The second item appears at 2500 and the wrong
    // answer comes at 3000, so its response time is 3000 - 2500 = 500; Wrong is then shown until
    // 4000. The touch at 3500 falls inside that feedback and yields only Touch and Release lines.
    // The third item, shown at 4000, times out at 14000 and ends the test.
    EXPECT_EQ(r.log, QStringList({
                              QStringLiteral("9h 0m 0s 1ms (0)\tStopPlay Default"),
                              QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"Start\"."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"SpotTheWordPrac\"."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tSetButton: \"table\" at 102, 460 of size 328 by 154."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tSetButton: \"frimp\" at 593, 460 of size 328 by 154."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tSpotTheWordPrac.Date = 05/01/2026"),
                              QStringLiteral("9h 0m 0s 1ms (0)\tSpotTheWordPrac.Time = 09:00:00"),
                              QStringLiteral("9h 0m 1s 500ms (1499)\tTouch at (204, 537)."),
                              QStringLiteral("9h 0m 1s 550ms (50)\tRelease at (204, 537)."),
                              QStringLiteral("9h 0m 2s 500ms (950)\tStopPlay Default"),
                              QStringLiteral("9h 0m 2s 500ms (0)\tSpotTheWordPrac.Response 1 = 1"),
                              QStringLiteral("9h 0m 2s 500ms (0)\tSpotTheWordPrac.ResponseTime 1 = 1499"),
                              QStringLiteral("9h 0m 2s 500ms (0)\tSetButton: \"slorn\" at 102, 460 of size 328 by 154."),
                              QStringLiteral("9h 0m 2s 500ms (0)\tSetButton: \"river\" at 593, 460 of size 328 by 154."),
                              QStringLiteral("9h 0m 3s 0ms (500)\tTouch at (204, 537)."),
                              QStringLiteral("9h 0m 3s 50ms (50)\tRelease at (204, 537)."),
                              QStringLiteral("9h 0m 3s 500ms (450)\tTouch at (819, 537)."),
                              QStringLiteral("9h 0m 3s 550ms (50)\tRelease at (819, 537)."),
                              QStringLiteral("9h 0m 4s 0ms (450)\tStopPlay Default"),
                              QStringLiteral("9h 0m 4s 0ms (0)\tSpotTheWordPrac.Response 2 = 1"),
                              QStringLiteral("9h 0m 4s 0ms (0)\tSpotTheWordPrac.ResponseTime 2 = 500"),
                              QStringLiteral("9h 0m 4s 0ms (0)\tSetButton: \"garden\" at 102, 460 of size 205 by 154."),
                              QStringLiteral("9h 0m 4s 0ms (0)\tSetButton: \"pluvet\" at 409, 460 of size 205 by 154."),
                              QStringLiteral("9h 0m 4s 0ms (0)\tSetButton: \"drake\" at 716, 460 of size 205 by 154."),
                              QStringLiteral("9h 0m 14s 0ms (10000)\tPlayFile: \"beep.wav\"."),
                              QStringLiteral("9h 0m 14s 0ms (0)\tSpotTheWordPrac.Response 3 = N/A"),
                              QStringLiteral("9h 0m 14s 0ms (0)\tSpotTheWordPrac.ResponseTime 3 = 10000"),
                              QStringLiteral("9h 0m 14s 0ms (0)\tSpotTheWordPrac.Correct = 1"),
                     }));
    // Correct counts the right answers, and only item 1 was right.
    EXPECT_EQ(r.results, QStringList({
                              QStringLiteral("SpotTheWordPrac\tDate\t05/01/2026"),
                              QStringLiteral("SpotTheWordPrac\tTime\t09:00:00"),
                              QStringLiteral("SpotTheWordPrac\tResponse 1\t1"),
                              QStringLiteral("SpotTheWordPrac\tResponseTime 1\t1499"),
                              QStringLiteral("SpotTheWordPrac\tResponse 2\t1"),
                              QStringLiteral("SpotTheWordPrac\tResponseTime 2\t500"),
                              QStringLiteral("SpotTheWordPrac\tResponse 3\tN/A"),
                              QStringLiteral("SpotTheWordPrac\tResponseTime 3\t10000"),
                              QStringLiteral("SpotTheWordPrac\tCorrect\t1"),
                         }));
}

}  // namespace
