// The word recognition practice: the answer key, the right/wrong feedback, the tally the
// practice's judge reads, and what a tap or the time limit does while feedback is shown.

#include "choicefixture.h"

#include "tasks/choice/choiceexample.h"

namespace {

class ChoicePractice : public ChoiceTest {
protected:
    TQChoiceExample* makePractice(const QStringList& items, const QStringList& key, int timeout = -1) {
        auto* p = make<TQChoiceExample>(QStringLiteral("SpotTheWordPrac"),
                                        {{"QuestionData", items}, {"AnswerData", key}, {"Timeout", timeout}, {"MaxAllowedTimeouts", 0}});
        for (const char* name : {"Correct", "Wrong"}) {
            auto* f = add<TQFlash>(QString::fromLatin1(name));
            f->setProperty("Caption", QString::fromLatin1(name));
            f->setProperty("Timeout", 1000);
        }
        p->setOnCorrect(qobject_cast<TQFlash*>(form().component(QStringLiteral("Correct"))));
        p->setOnWrong(qobject_cast<TQFlash*>(form().component(QStringLiteral("Wrong"))));
        return p;
    }
    int beeps() { return int(log().count(QStringLiteral("PlayFile: \"beep.wav\"."))); }
};

TEST_F(ChoicePractice, FeedbackFollowsTheKeyAndTheTallyCountsEveryAnswer) {
    // Item 3's key line is missing and item 2's is out of range: no answer to them is right.
    start(makePractice({QStringLiteral(";bread;glot"), QStringLiteral(";plin;chair"), QStringLiteral(";a;b"), QStringLiteral(";c;d")},
                       {QStringLiteral("1"), QStringLiteral("3")}));
    QStringList feedback;
    for (int tap : {1, 2, 1, 2}) {
        advance(400);
        tapOption(tap);
        feedback << (screen().flash.visible ? screen().flash.text : QStringLiteral("none"));
        advance(1000);
    }
    EXPECT_EQ(feedback, QStringList({"Correct", "Wrong", "Wrong", "Wrong"}));
    EXPECT_EQ(host().tally().TallyTrials, 4);
    EXPECT_EQ(host().tally().TallyCorrect, 1);
    // The number right closes the practice's results.
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordPrac")).last(), QStringLiteral("Correct=1"));
    EXPECT_GE(finishedAt, 0);
}

TEST_F(ChoicePractice, TheResponseTimeEndsAtTheTapNotAfterTheFeedback) {
    start(makePractice({QStringLiteral(";bread;glot"), QStringLiteral(";plin;chair")}, {QStringLiteral("1"), QStringLiteral("2")}));
    advance(1234);
    tapOption(1);
    EXPECT_TRUE(resultsOf(QStringLiteral("SpotTheWordPrac")).isEmpty());  // written when the feedback ends
    advance(950);
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordPrac")), QStringList({"Response 1=1", "ResponseTime 1=1234"}));
}

TEST_F(ChoicePractice, TapsDuringFeedbackAreNotRecordedForTheNextItem) {
    start(makePractice({QStringLiteral(";bread;glot"), QStringLiteral(";plin;chair")}, {QStringLiteral("1"), QStringLiteral("2")}));
    advance(500);
    tapOption(1);
    advance(200);
    tapOption(2);  // the buttons still show, but the answer is in
    tapOption(1);
    advance(750);  // the feedback ends at 1.5 s; the second item appears
    EXPECT_EQ(option(2), QStringLiteral("chair"));
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordPrac")), QStringList({"Response 1=1", "ResponseTime 1=500"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);
}

TEST_F(ChoicePractice, TheTimeLimitRunsOnThroughTheFeedbackAndOnlyBeeps) {
    writeSilentWav(dataPath(QStringLiteral("beep.wav")), 100);
    start(makePractice({QStringLiteral(";bread;glot"), QStringLiteral(";plin;chair")}, {QStringLiteral("1"), QStringLiteral("2")}, 2000));
    advance(1500);
    tapOption(1);   // feedback runs until 2.5 s, past the item's 2 s limit (the finger lifts at 1.55 s)
    advance(449);
    EXPECT_EQ(beeps(), 0);
    advance(1);     // 2 s: the limit runs out under the feedback
    EXPECT_EQ(beeps(), 1);
    advance(550);
    // The answer stands: no time-out is recorded and no message follows.
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordPrac")), QStringList({"Response 1=1", "ResponseTime 1=1500"}));
    // The second item has its own full 2 s: it times out at 4.5 s and, with none allowed, ends the practice.
    advance(1999 - 50);
    EXPECT_EQ(finishedAt, -1);
    advance(1);
    EXPECT_EQ(finishedAt, 4500);
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(resultsOf(QStringLiteral("SpotTheWordPrac")).mid(2), QStringList({"Response 2=N/A", "ResponseTime 2=2000", "Correct=1"}));
    EXPECT_EQ(host().tally().TallyTrials, 1);  // a time-out is no trial
}

TEST_F(ChoicePractice, APracticeEndedByAnAnswerLeavesNoTimeLimitBehind) {
    writeSilentWav(dataPath(QStringLiteral("beep.wav")), 100);
    start(makePractice({QStringLiteral(";bread;glot")}, {QStringLiteral("1")}, 3000));
    advance(500);
    tapOption(1);  // the feedback ends at 1.5 s, and with it the practice
    advance(5000);
    EXPECT_EQ(finishedAt, 1500);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ChoicePractice, StopDuringFeedbackRecordsNothingMore) {
    TQChoiceExample* p = makePractice({QStringLiteral(";bread;glot")}, {QStringLiteral("1")});
    start(p);
    advance(300);
    tapOption(2);
    p->Stop();
    advance(5000);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(finishedAt, -1);
}

}  // namespace
