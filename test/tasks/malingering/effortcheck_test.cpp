// The effort check: both cards' layout, the phases and their times, which taps are right,
// the results and the tally, time-outs, and taps that come during the feedback.

#include "malfixture.h"

#include "tasks/malingering/malingring.h"

namespace {

// Each test builds one effort-check step. Its finish handler stores the clock's absolute time, and
// the clock starts at 0.
class EffortCheck : public MalingeringTest {
protected:
    // An item is four digits for the first card, a separator and five digits for the second. The
    // first card stays 4000 ms, then comes a blank pause of 3000, so the second card is up at
    // 7000. A timeout of -1 sets no limit on the answer.
    TQMalingring* makeTest(const QStringList& items, int timeout = -1) {
        form();
        host().StartSession();
        auto* t = add<TQMalingring>(QStringLiteral("MALtest1"));
        t->setProperty("Sequences", items);
        t->setProperty("Duration", 4000);
        t->setProperty("Interval", 3000);
        t->setProperty("Timeout", timeout);
        host().GoToFrame(t, Handler(t, [this](QObject*) { finishedAt = clock().nowMs(); }));
        return t;
    }
    // A feedback step captioned with its name and shown for `ms`.
    TQFlash* message(const QString& name, int ms) {
        auto* f = add<TQFlash>(name);
        f->setProperty("Caption", name);
        f->setProperty("Timeout", ms);
        return f;
    }
    qint64 finishedAt = -1;
};

TEST_F(EffortCheck, FirstCardForItsDurationABlankPauseThenTheDieOfFive) {
    TQMalingring* t = makeTest({QStringLiteral("5074-74850")});
    t->setProperty("MessageOne", QStringLiteral("Remember this set of numbers"));
    t->setProperty("MessageTwo", QStringLiteral("Pick one number from the last set"));
    // This moves the first card's position before the step starts, so the card is drawn from 20 %
    // across.
    t->cardOnePos()->setLeft(20);  // Left 20, Top 15, Width 40, Height 70
    start(t);
    // The first card in quarters of 20..60 % by 15..85 %, on yellow.
    EXPECT_TRUE(screen().whiteCard.visible);
    EXPECT_EQ(screen().whiteCard.color, colors::Yellow);
    EXPECT_EQ(screen().whiteCard.bounds, QRect(204, 115, 410, 537));
    // The card's 410 by 537 pixels are halved each way, and the odd pixel row falls to the top
    // pair (269 against 268).
    const QRect quarters[4] = {QRect(204, 115, 205, 269), QRect(409, 115, 205, 269), QRect(204, 384, 205, 268), QRect(409, 384, 205, 268)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(digitOn(i), QString(QChar(u"5074"[i]))) << i;
        EXPECT_EQ(screen().digits[i].bounds, quarters[i]) << i;
        EXPECT_FALSE(screen().digits[i].onClick) << i;
    }
    EXPECT_EQ(digitOn(4), QStringLiteral("Remember this set of numbers"));
    advance(3999);
    EXPECT_TRUE(screen().whiteCard.visible);
    advance(1);
    EXPECT_FALSE(screen().whiteCard.visible);  // the blank pause
    EXPECT_EQ(digitOn(0), QString());
    advance(2999);
    EXPECT_FALSE(cardTwoUp());
    // Clearing the log leaves only the lines written as the second card appears.
    takeLog();
    advance(1);
    // 20..80 % by 5..95 % in thirds: 40 and 60 % across, 35 and 65 % down.
    EXPECT_EQ(takeLog(), QStringList({"ShowDigit \"7\" at 204, 38 of size 205 by 230.", "ShowDigit \"4\" at 614, 38 of size 205 by 230.",
                                      "ShowDigit \"8\" at 409, 268 of size 205 by 231.", "ShowDigit \"5\" at 204, 499 of size 205 by 230.",
                                      "ShowDigit \"0\" at 614, 499 of size 205 by 230."}));
    EXPECT_EQ(screen().whiteCard.color, colors::White);
    EXPECT_EQ(digitOn(5), QStringLiteral("Pick one number from the last set"));
}

// The second card, 74850, is shown five times, and labels 0..4 are tapped in turn. Of its digits
// only 8 is missing from the first card, 5074, so four answers are right. Per-item lines come
// first, then NumberCorrect.
TEST_F(EffortCheck, ADigitOfTheFirstCardIsRightAndTheNewOneWrong) {
    // 7, 4, 5 and 0 were on the first card; 8 was not.
    start(makeTest(QStringList(5, QStringLiteral("5074-74850"))));
    for (int label : {0, 1, 2, 3, 4}) {
        ASSERT_TRUE(waitUntil([this] { return cardTwoUp(); }));
        tapLabel(label);
    }
    ASSERT_TRUE(waitUntil([this] { return finishedAt >= 0; }));
    EXPECT_EQ(resultsOf(QStringLiteral("MALtest1")),
              QStringList({"Response 1=7", "Correct 1=yes", "Response 2=4", "Correct 2=yes", "Response 3=8", "Correct 3=no",
                           "Response 4=5", "Correct 4=yes", "Response 5=0", "Correct 5=yes", "NumberCorrect=4"}));
    EXPECT_EQ(host().tally().TallyTrials, 5);
    EXPECT_EQ(host().tally().TallyCorrect, 4);
}

// The second card is up at 7000, and the tap at 7600 answers at 7650. The next item's first card
// appears at 8650, and its second card at 15650. The tap at 15850 answers at 15900, which ends the
// step at once.
TEST_F(EffortCheck, WithoutFeedbackTheNextItemFollowsASecondLaterAndTheLastEndsAtOnce) {
    start(makeTest({QStringLiteral("5074-74850"), QStringLiteral("3587-37158")}));
    advance(7000 + 600);
    tapLabel(1);  // a digit answers when the finger lifts, 50 ms later
    EXPECT_FALSE(screen().whiteCard.visible);  // cleared at once
    advance(999);
    EXPECT_FALSE(screen().whiteCard.visible);
    advance(1);
    EXPECT_EQ(digitOn(0), QStringLiteral("3"));  // the next first card, 1 s after the answer
    advance(7000 + 200);
    tapLabel(4);
    EXPECT_EQ(finishedAt, 7650 + 1000 + 7250);
}

// The time-out falls at 12000, 5 s after the second card came up, and the next item starts 500 ms
// later. Results are numbered by item, so the single answer is "2". Its label 2 on 37158 is 1,
// which is not on 3587.
TEST_F(EffortCheck, AnUnansweredItemRecordsNothingAndLaterNumbersStay) {
    start(makeTest({QStringLiteral("5074-74850"), QStringLiteral("3587-37158")}, 5000));
    advance(7000 + 4999);
    EXPECT_TRUE(cardTwoUp());
    advance(1);  // 5 s on the second card: a time-out, then 500 ms before the next item
    const QPoint late = screen().digits[0].bounds.center();
    host().pointerDown(late);
    host().pointerUp(late);  // too late for the first item, too early for the second
    advance(499);
    EXPECT_NE(digitOn(0), QStringLiteral("3"));
    advance(1);
    EXPECT_EQ(digitOn(0), QStringLiteral("3"));
    advance(7000 + 300);
    tapLabel(2);
    EXPECT_EQ(resultsOf(QStringLiteral("MALtest1")), QStringList({"Response 2=1", "Correct 2=no", "NumberCorrect=0"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
}

// With feedback hooks set, a right answer shows CORRECT, and taps made while it shows are not
// recorded for any item.
TEST_F(EffortCheck, ATapDuringTheFeedbackIsNotRecordedForTheNextItem) {
    TQMalingring* t = makeTest({QStringLiteral("5074-74850"), QStringLiteral("3587-37158")});
    t->setOnCorrect(message(QStringLiteral("CORRECT"), 2000));
    t->setOnError(message(QStringLiteral("WRONG"), 2000));
    start(t);
    advance(7000 + 400);
    tapLabel(0);
    EXPECT_TRUE(screen().flash.visible);
    EXPECT_EQ(screen().flash.text, QStringLiteral("CORRECT"));
    advance(500);
    tapLabel(2);  // the card is still drawn under the message
    tapLabel(4);
    advance(2000);
    EXPECT_EQ(digitOn(0), QStringLiteral("3"));
    EXPECT_EQ(resultsOf(QStringLiteral("MALtest1")), QStringList({"Response 1=7", "Correct 1=yes"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
}

// With Timeout -1, ten minutes pass with the second card still up and the step unfinished.
TEST_F(EffortCheck, WithNoTimeLimitTheSecondCardWaits) {
    start(makeTest({QStringLiteral("5074-74850")}));
    advance(10 * 60 * 1000);
    EXPECT_TRUE(cardTwoUp());
    EXPECT_EQ(finishedAt, -1);
    EXPECT_TRUE(results().isEmpty());
}

// An empty list finishes before any time passes, and it still writes NumberCorrect=0.
TEST_F(EffortCheck, AnEmptyListWritesNoneCorrectAndFinishes) {
    start(makeTest({}));
    EXPECT_EQ(finishedAt, 0);
    EXPECT_EQ(resultsOf(QStringLiteral("MALtest1")), QStringList({"NumberCorrect=0"}));
}

// At 7500 the second card is up. Stop, followed by a direct Answer(nullptr), records nothing and
// never finishes the step.
TEST_F(EffortCheck, StopEndsTheItemWithoutAResult) {
    TQMalingring* t = makeTest({QStringLiteral("5074-74850")}, 5000);
    start(t);
    advance(7500);
    t->Stop();
    t->Answer(nullptr);
    advance(60000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(finishedAt, -1);
}

TEST_F(EffortCheck, AnItemLineShorterThanTenCharactersStopsTheLoadAtItsLine) {
    const QString error = batteryError(QStringLiteral(R"(edition: TestBattery
components:
  - name: MALtest1
    class: TQMalingring
    Sequences:
      - 5074-74850
      - 3587-3715
)"));
    EXPECT_EQ(error.section(QLatin1Char('/'), -1),
              QStringLiteral("battery.yaml:7: TQMalingring.Sequences: the item \"3587-3715\" is shorter than ten characters "
                             "(four digits, a separator, five digits)"));
    // A line that is too short when built in code shows what it has and reads no further.
    start(makeTest({QStringLiteral("5074-74")}));
    // At 7000 the short item's second card has shown only 7 and 4, and the third place is empty.
    advance(7000);
    EXPECT_EQ(digitOn(1), QStringLiteral("4"));
    EXPECT_EQ(digitOn(2), QString());
}

}  // namespace
