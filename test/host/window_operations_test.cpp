// The test window's operations on the screen model: placement and its log lines, text with
// line breaks, the memo, progress band, digits and their highlight, buttons that react to
// the press, the clock, and the spot layout.

#include "support/hostfixture.h"

namespace {

using WindowOps = HostTest;

TEST_F(WindowOps, PlacementConvertsPercentToPixelsAndLogsNamedControls) {
    struct Case {
        PercentRect rect;
        QRect pixels;
    };
    // 1024 x 768: left = W*L/100, width = W*R/100 - left, likewise vertically.
    for (const Case& c : {Case{{0, 0, 100, 100}, QRect(0, 0, 1024, 768)}, Case{{40, 70, 60, 80}, QRect(409, 537, 205, 77)},
                          Case{{33, 10, 66, 21}, QRect(337, 76, 338, 85)}, Case{{60, 10, 40, 20}, QRect(614, 76, 0, 77)}}) {
        // Button 3 is reused for every case, so each call replaces the last placement; the log is
        // expected to hold one line per call, which is why indexes 1 and 3 below pick the second
        // and fourth case.
        host().SetButton(3, QStringLiteral("OK"), c.rect, Handler(), 0, colors::Black);
        // In the fourth case the right edge (40 %) lies left of the left edge (60 %): the stored
        // bounds get width 0, while the log line checked below keeps -205.
        EXPECT_EQ(screen().buttons[3].bounds, c.pixels);
    }
    const QStringList lines = takeLog();
    EXPECT_EQ(lines[1], QStringLiteral("SetButton: \"OK\" at 409, 537 of size 205 by 77."));
    // A right edge left of the left edge is logged as the negative width it gives.
    EXPECT_EQ(lines[3], QStringLiteral("SetButton: \"OK\" at 614, 76 of size -205 by 77."));
    // takeLog above emptied the log, so the check after these two calls sees only what they write.
    host().ShowDigit(0, QStringLiteral("7"), {10, 10, 20, 20}, Handler(), colors::Black);
    host().SetWhiteCard({10, 10, 20, 20}, colors::White);
    EXPECT_TRUE(takeLog().isEmpty());  // unnamed placements are not logged
}

TEST_F(WindowOps, InstructionAndMemoLayout) {
    // The text holds a backslash followed by n, not a newline; the caption is expected to turn it
    // into a real line break.
    host().SetInstruction(QStringLiteral("One\\nTwo"));
    EXPECT_EQ(screen().instruction.caption, QStringLiteral("One\nTwo"));
    EXPECT_TRUE(screen().instruction.visible);
    // Without a memo the instruction is 768 * 4 / 10 = 307 pixels tall.
    EXPECT_EQ(screen().instruction.bounds.height(), 768 * 4 / 10);

    // A memo shrinks the instruction to 76 pixels and lies below it; the memo's bottom, 460, is
    // 768 * 60 / 100 truncated, matching the 60 passed here.
    host().SetMemo(QStringLiteral("Text"), 60);
    EXPECT_EQ(screen().instruction.bounds.height(), 76);
    EXPECT_EQ(screen().memo.bounds, QRect(24, 153, 1024 - 49, 460 - 153));
    // The frame lies 10 pixels outside the memo on every side.
    EXPECT_EQ(screen().memoFrame, screen().memo.bounds.adjusted(-10, -10, 10, 10));

    host().SetInstruction(QString());
    EXPECT_FALSE(screen().instruction.visible);
    // With the instruction hidden the memo moves up to 26 instead of 153.
    host().SetMemo(QStringLiteral("Text"), 60);
    EXPECT_EQ(screen().memo.bounds.top(), 16 + 10);  // below the hidden instruction's top
    host().SetMemo(QString(), 60);
    EXPECT_FALSE(screen().memo.visible);
    EXPECT_TRUE(screen().memoFrameVisible);  // an empty text hides the memo and nothing else
}

TEST_F(WindowOps, ProgressBandAndItsCaption) {
    // From 20 % to 80 % across gives 1024 * 20 / 100 = 204 to 819, width 615; the band runs from
    // 460 down to 476 and the caption from 476 to 499, which is 65 % of 768.
    host().SetProgress(3, 12, {20, 60, 80, 65});
    EXPECT_TRUE(screen().progressBar.isVisible());
    // The band takes the upper half (to (60+65)/2 = 62 %), the caption the lower.
    EXPECT_EQ(screen().progressBar.bounds(), QRect(204, 460, 615, 16));
    EXPECT_EQ(screen().fields[0].label.bounds, QRect(204, 476, 615, 23));
    EXPECT_EQ(screen().fields[0].label.caption, QStringLiteral("Overall Progress - 3 out of 12"));
    EXPECT_EQ(screen().progressBar.max(), 12);
    EXPECT_EQ(screen().progressBar.position(), 3);
}

TEST_F(WindowOps, ProgressWithNoMaximumHidesTheBandOnly) {
    host().SetProgress(3, 12, {20, 60, 80, 66});
    // A maximum of 0 hides the band but leaves the caption showing, still with the text of the
    // call before.
    host().SetProgress(0, 0, {20, 60, 80, 66});
    EXPECT_FALSE(screen().progressBar.isVisible());
    EXPECT_TRUE(screen().fields[0].label.visible);
    EXPECT_EQ(screen().fields[0].label.caption, QStringLiteral("Overall Progress - 3 out of 12"));
}

TEST_F(WindowOps, ButtonsReactToThePressAndCarryTheirIndex) {
    int pressedTag = -1, presses = 0;
    // The centre of the pixel box that {40, 70, 60, 80} gives in the placement test.
    const QPoint centre = QRect(409, 537, 205, 77).center();
    host().SetButton(5, QStringLiteral("Go"), {40, 70, 60, 80},
                     Handler(nullptr, [&](QObject* s) { ++presses, pressedTag = senderTag(s); }), 14, colors::Red);
    // The handler runs on the press itself; the release after it must not call it again.
    host().pointerDown(centre);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(pressedTag, 5);
    host().pointerUp(centre);
    EXPECT_EQ(presses, 1);

    // Setting the button again with an empty handler disables it, and a press no longer reaches
    // the old handler.
    host().SetButton(5, QStringLiteral("Go"), {40, 70, 60, 80}, Handler(), 14, colors::Red);
    EXPECT_FALSE(screen().buttons[5].enabled);
    host().pointerDown(centre);
    EXPECT_EQ(presses, 1);

    // Indexes 20 and -1: nothing is asserted about them beyond the calls returning and HideButtons
    // running after them.
    host().SetButton(20, QStringLiteral("Beyond"), {0, 0, 10, 10}, Handler(), 14, colors::Red);
    host().SetButton(-1, QStringLiteral("Before"), {0, 0, 10, 10}, Handler(), 14, colors::Red);
    host().HideButtons();
    EXPECT_FALSE(screen().buttons[5].visible);
}

TEST_F(WindowOps, DigitsAreClickedAndHighlightedUnderThePointer) {
    int clicked = 0;
    host().SetInstruction(QStringLiteral("Type the digits"));
    // {10, 10, 20, 25} gives 102, 76 with width 204 - 102 = 102 and height 192 - 76 = 116, as the
    // log line checks; the font is two thirds of that height, 77.
    host().ShowDigit(2, QStringLiteral("5"), {10, 10, 20, 25}, Handler(nullptr, [&](QObject*) { ++clicked; }), colors::Black);
    host().ShowDigit(3, QStringLiteral("6"), {30, 10, 40, 25}, Handler(), colors::Black);
    // Showing a digit hides the instruction set just before.
    EXPECT_FALSE(screen().instruction.visible);
    EXPECT_TRUE(log().contains(QStringLiteral("ShowDigit \"5\" at 102, 76 of size 102 by 116.")));
    EXPECT_EQ(screen().digits[2].fontHeight, 116 * 2 / 3);

    const QPoint on5 = screen().digits[2].bounds.center(), on6 = screen().digits[3].bounds.center();
    // Moving over a digit that has a handler turns it blue and records it as the highlighted one.
    host().pointerMove(on5);
    EXPECT_EQ(screen().digits[2].fontColor, colors::Blue);
    host().pointerMove(on6);  // no handler: no highlight, and the old one ends
    EXPECT_EQ(screen().digits[2].fontColor, colors::Black);
    EXPECT_EQ(screen().highlightedDigit, -1);

    touch(on5);
    EXPECT_EQ(clicked, 1);
    host().pointerDown(on5);  // press on the digit, release elsewhere: no click
    host().pointerUp(QPoint(1000, 700));
    EXPECT_EQ(clicked, 1);

    // An empty text hides the digit, and a touch on its old place then does nothing.
    host().ShowDigit(2, QString(), {10, 10, 20, 25}, Handler(), colors::Black);
    EXPECT_FALSE(screen().digits[2].visible);
    touch(on5);
    EXPECT_EQ(clicked, 1);
}

TEST_F(WindowOps, ClockTicksEverySecondAndCallsOnFullOnce) {
    int full = 0;
    // The clock starts at 27 of 30 and moves one step a second: 28 at 1000 ms, 29 at 2000 ms, and
    // at 3000 ms it reaches 30, where the full handler runs.
    host().SetClock(QStringLiteral("30 seconds"), {40, 10, 60, 30}, 27, 30);
    host().StartClock(Handler(nullptr, [&](QObject*) { ++full; }));
    advance(2999);
    EXPECT_EQ(screen().clock.position(), 29);
    EXPECT_EQ(full, 0);
    advance(1);
    EXPECT_EQ(full, 1);
    // Past the maximum the position stays at 30 and the handler is not called again.
    advance(5000);
    EXPECT_EQ(screen().clock.position(), 30);
    EXPECT_EQ(full, 1);

    // Starting from 0, the first tick at 1000 ms gives 1; ClearScreen at 1500 ms keeps it there
    // through the next minute.
    host().SetClock(QString(), {40, 10, 60, 30}, 0, 30);
    host().StartClock(Handler(nullptr, [&](QObject*) { ++full; }));
    advance(1500);
    host().ClearScreen();  // stops the clock
    advance(60000);
    EXPECT_EQ(screen().clock.position(), 1);
}

TEST_F(WindowOps, SpotsArePlacedFromTheWindowWidth) {
    // In the 1024-wide window spot 0 sits at 1024 * 267 / 1000 = 273 and 1024 * 247 / 1000 = 252:
    // both coordinates follow the width.
    EXPECT_EQ(screen().spots[0].bounds, QRect(273, 252, 40, 40));
    // At 800 x 600 spot 0 moves to 213, 197, while the 417 x 114 flash window stays centred in the
    // new size.
    host().resize(QSize(800, 600));
    EXPECT_EQ(screen().spots[0].bounds.topLeft(), QPoint(800 * 267 / 1000, 800 * 247 / 1000));
    EXPECT_EQ(screen().spots[8].bounds.topLeft(), QPoint(648, 345));
    EXPECT_EQ(screen().flash.bounds.topLeft(), QPoint((800 - 417) / 2, (600 - 114) / 2));
}

TEST_F(WindowOps, ClearScreenHidesTheTestControls) {
    host().SetInstruction(QStringLiteral("x"));
    host().SetMemo(QStringLiteral("y"), 60);
    host().SetButton(0, QStringLiteral("b"), {0, 0, 10, 10}, Handler(nullptr, [](QObject*) {}), 0, colors::Black);
    host().ShowDigit(0, QStringLiteral("1"), {0, 0, 10, 10}, Handler(), colors::Black);
    // Field 1 gets the label Name and the edit text Ann; field 4, never set, reads back empty.
    host().SetField(1, {0, 0, 10, 10}, QStringLiteral("Name"), {10, 0, 50, 10}, QStringLiteral("Ann"));
    host().SetWhiteCard({0, 0, 10, 10}, colors::White);
    host().SetProgress(1, 2, {0, 0, 10, 10});
    host().ShowFlash(QStringLiteral("Wait"), nullptr);
    EXPECT_EQ(host().GetFieldText(1), QStringLiteral("Ann"));
    EXPECT_EQ(host().GetFieldText(4), QString());
    // Besides hiding every control set above, ClearScreen drops button 0's handler.
    host().ClearScreen();
    const ScreenModel& m = screen();
    EXPECT_FALSE(m.instruction.visible || m.memo.visible || m.memoFrameVisible || m.buttons[0].visible ||
                 m.digits[0].visible || m.fields[1].editVisible || m.fields[1].label.visible || m.whiteCard.visible ||
                 m.progressBar.isVisible());
    EXPECT_FALSE(bool(m.buttons[0].onClick));
    EXPECT_TRUE(m.flash.visible);  // the flash window is not a test control
}

}  // namespace
