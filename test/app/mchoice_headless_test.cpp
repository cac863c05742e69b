// Multiple choice, its practice and name entry run by the station program headless with a
// small battery: the answer buttons' placements, the recorded choice and time, the time-out
// through AfterTimeout, the reveal after a wrong answer and the name form's one-line results.

#include "headlessprogram.h"

namespace {

// Adds nothing to HeadlessProgram; the test uses its sessionBattery, run and results, and the
// class only gives the suite its own name.
class MultipleChoiceProgram : public HeadlessProgram {};

// One session takes the whole path: Fruit answered by touch, Tool left to its 5000 ms time-out so
// AfterTimeout sends it through the TrLate transit to FruitPractice, a wrong practice answer that
// brings the NotQuite flash and then the Show Answer reveal, and the name form filled by two text
// entries.
TEST_F(MultipleChoiceProgram, AnswerTimeOutRevealAndNames) {
    // NotQuite has no NextFrame and is reached only as FruitPractice's WrongMessage; neither it
    // nor TrLate gets a "Go to frame" line of its own in the log. Correct: 2 counts from zero, as
    // Fruit.Choice does when it records Apple as 2.
    const QStringList args = sessionBattery(QStringLiteral("Fruit"), QStringLiteral(R"(
  - name: TrLate
    class: TQTransit
    NextFrame: FruitPractice
  - name: Fruit
    class: TQMChoice
    Caption: Which of these is a fruit?
    ButtonCaptions: [Stone, Chair, Apple]
    Timeout: 5000
    AfterTimeout: TrLate
    NextFrame: Tool
  - name: Tool
    class: TQMChoice
    Caption: Which of these is a tool?
    ButtonCaptions: [Hammer, Cloud]
    Timeout: 5000
    AfterTimeout: TrLate
    NextFrame: Names
  - name: NotQuite
    class: TQFlash
    Caption: Not quite.
    Timeout: 1000
  - name: FruitPractice
    class: TQMExample
    Caption: Which of these is a fruit?
    ButtonCaptions: [Stone, Chair, Apple]
    Correct: 2
    WrongMessage: NotQuite
    NextFrame: Names
  - name: Names
    class: TQName
    Caption: Please type your name and town.
    FieldCaptions: [Name, Town]
)"));
    // Apple at 1.5 s; the tool question times out at 6.5 s; in the practice Stone is wrong,
    // then Show Answer and Continue; a name with a tab and a town are typed, then Continue.
    const RunResult r = run(args, QStringLiteral("1500 touch 83 75\n7000 touch 16 75\n8500 touch 50 90\n9000 touch 50 90\n"
                                                 "9100 text 0 Ann\tMarie\n9200 text 1 Lowtown\n9500 touch 50 85\n"));
    // Touches are given in percent and logged in pixels of 1024 by 768, cut to whole pixels: 83 %
    // by 75 % is (849, 576), and answer rows 70 % down start at 537 and are 77 high. Apple's press
    // at 1500 ends Fruit, so ResponseTime is 1499 from the frame shown at 1 ms, and Tool is drawn
    // before that touch's release at 1550. Tool times out at 1500 + 5000 = 6500; the flash after
    // Stone at 7000 lasts its 1000 ms, and at 8000 the practice is redrawn with Show Answer.
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // Three answers over the width: 2 to 31, 35 to 64, 68 to 98 %; two: 2 to 48, 52 to 98 %.
    // "Show Answer" and "Continue" lie 11 % either side of the middle, 85 to 95 % down.
    EXPECT_EQ(r.log, QStringList({
                              QStringLiteral("9h 0m 0s 1ms (0)\tStopPlay Default"),
                              QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"Start\"."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tGo to frame: \"Fruit\"."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tSetButton: \"Stone\" at 20, 537 of size 297 by 77."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tSetButton: \"Chair\" at 358, 537 of size 297 by 77."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tSetButton: \"Apple\" at 696, 537 of size 307 by 77."),
                              QStringLiteral("9h 0m 0s 1ms (0)\tFruit.Date = 05/01/2026"),
                              QStringLiteral("9h 0m 0s 1ms (0)\tFruit.Time = 09:00:00"),
                              QStringLiteral("9h 0m 1s 500ms (1499)\tTouch at (849, 576)."),
                              QStringLiteral("9h 0m 1s 500ms (0)\tStopPlay Default"),
                              QStringLiteral("9h 0m 1s 500ms (0)\tFruit.Choice = 2"),
                              QStringLiteral("9h 0m 1s 500ms (0)\tFruit.ResponseTime = 1499"),
                              QStringLiteral("9h 0m 1s 500ms (0)\tGo to frame: \"Tool\"."),
                              QStringLiteral("9h 0m 1s 500ms (0)\tSetButton: \"Hammer\" at 20, 537 of size 471 by 77."),
                              QStringLiteral("9h 0m 1s 500ms (0)\tSetButton: \"Cloud\" at 532, 537 of size 471 by 77."),
                              QStringLiteral("9h 0m 1s 550ms (50)\tRelease at (849, 576)."),
                              QStringLiteral("9h 0m 6s 500ms (4950)\tStopPlay Default"),
                              QStringLiteral("9h 0m 6s 500ms (0)\tGo to frame: \"FruitPractice\"."),
                              QStringLiteral("9h 0m 6s 500ms (0)\tSetButton: \"Stone\" at 20, 537 of size 297 by 77."),
                              QStringLiteral("9h 0m 6s 500ms (0)\tSetButton: \"Chair\" at 358, 537 of size 297 by 77."),
                              QStringLiteral("9h 0m 6s 500ms (0)\tSetButton: \"Apple\" at 696, 537 of size 307 by 77."),
                              QStringLiteral("9h 0m 7s 0ms (500)\tTouch at (163, 576)."),
                              QStringLiteral("9h 0m 7s 50ms (50)\tRelease at (163, 576)."),
                              QStringLiteral("9h 0m 8s 0ms (950)\tStopPlay Default"),
                              QStringLiteral("9h 0m 8s 0ms (0)\tSetButton: \"Stone\" at 20, 537 of size 297 by 77."),
                              QStringLiteral("9h 0m 8s 0ms (0)\tSetButton: \"Chair\" at 358, 537 of size 297 by 77."),
                              QStringLiteral("9h 0m 8s 0ms (0)\tSetButton: \"Apple\" at 696, 537 of size 307 by 77."),
                              QStringLiteral("9h 0m 8s 0ms (0)\tSetButton: \"Show Answer\" at 399, 652 of size 225 by 77."),
                              QStringLiteral("9h 0m 8s 500ms (500)\tTouch at (512, 691)."),
                              QStringLiteral("9h 0m 8s 500ms (0)\tSetButton: \"Apple\" at 696, 537 of size 307 by 77."),
                              QStringLiteral("9h 0m 8s 500ms (0)\tSetButton: \"Continue\" at 399, 652 of size 225 by 77."),
                              QStringLiteral("9h 0m 8s 550ms (50)\tRelease at (512, 691)."),
                              QStringLiteral("9h 0m 9s 0ms (450)\tTouch at (512, 691)."),
                              QStringLiteral("9h 0m 9s 0ms (0)\tGo to frame: \"Names\"."),
                              QStringLiteral("9h 0m 9s 0ms (0)\tSetButton: \"Continue\" at 409, 614 of size 205 by 77."),
                              QStringLiteral("9h 0m 9s 50ms (50)\tRelease at (512, 691)."),
                              QStringLiteral("9h 0m 9s 500ms (450)\tTouch at (512, 652)."),
                              QStringLiteral("9h 0m 9s 500ms (0)\tNames.Name = Ann Marie"),
                              QStringLiteral("9h 0m 9s 500ms (0)\tNames.Town = Lowtown"),
                     }));
    // Only Fruit writes results: its Date and Time when the session opens, then Choice and
    // ResponseTime. The timed-out Tool and the practice write nothing, and the tab typed in the
    // name comes back as a space, so each result stays one tab-separated line of section, key and
    // value.
    EXPECT_EQ(r.results, QStringList({
                              QStringLiteral("Fruit\tDate\t05/01/2026"),
                              QStringLiteral("Fruit\tTime\t09:00:00"),
                              QStringLiteral("Fruit\tChoice\t2"),
                              QStringLiteral("Fruit\tResponseTime\t1499"),
                              QStringLiteral("Names\tName\tAnn Marie"),
                              QStringLiteral("Names\tTown\tLowtown"),
                         }));
}

}  // namespace
