// Multiple choice and name entry: the row of answers, the recorded choice and its time, the
// time limit, the practice's answer check and reveal, and the name form's results.

#include "support/hostfixture.h"
#include "support/probestep.h"

#include "tasks/mchoice/mexample.h"
#include "tasks/mchoice/name.h"

namespace {

// A fixture for the question steps: each test builds its step on a fresh form and session, then
// counts the finish handler's calls in `finished` and presses or reads the on-screen buttons by
// their index.
class MultipleChoice : public HostTest {
protected:
    template <class T>
    T* make(const QString& name, const QStringList& captions, int timeout = -1) {
        form();
        host().StartSession();
        T* step = add<T>(name);
        step->setProperty("Caption", QStringLiteral("Which of these is a fruit?"));
        step->setProperty("ButtonCaptions", captions);
        step->setProperty("Timeout", timeout);
        // The finish handler is the only thing that bumps `finished`, so a step that leaves
        // through a transit instead leaves it unchanged.
        host().GoToFrame(step, Handler(step, [this](QObject*) { ++finished; }));
        return step;
    }
    // A transit to a step that counts its entries.
    TQTransit* transitTo(const QString& name, ProbeStep*& target) {
        target = add<ProbeStep>(name);
        auto* t = add<TQTransit>(QStringLiteral("Tr") + name);
        t->setNextFrame(target);
        return t;
    }
    void press(int index) { touch(screen().buttons[index].bounds.center()); }
    // Lists only visible buttons in index order and marks disabled ones " (inert)", so one
    // comparison checks which buttons remain and whether they still take presses.
    QStringList shownButtons() {
        QStringList out;
        for (const ButtonItem& b : screen().buttons)
            if (b.visible) out << b.caption + (b.enabled ? QString() : QStringLiteral(" (inert)"));
        return out;
    }
    int finished = 0;
};

TEST_F(MultipleChoice, AnswersSpreadAcrossTheWindowAndTheChoiceIsRecordedInMilliseconds) {
    start(make<TQMChoice>(QStringLiteral("Fruit"), {QStringLiteral("Stone"), QStringLiteral("Chair"), QStringLiteral("Apple")}));
    // Three buttons: 2 to 31, 35 to 64 and 68 to 98 % across, 70 to 80 % down; font 11.
    EXPECT_EQ(takeLog().filter(QStringLiteral("SetButton")),
              QStringList({"SetButton: \"Stone\" at 20, 537 of size 297 by 77.", "SetButton: \"Chair\" at 358, 537 of size 297 by 77.",
                           "SetButton: \"Apple\" at 696, 537 of size 307 by 77."}));
    EXPECT_EQ(screen().buttons[2].fontSize, 11);
    EXPECT_EQ(screen().instruction.caption, QStringLiteral("Which of these is a fruit?"));
    // ResponseTime is measured in virtual milliseconds from start, so 1999 ms here is recorded as
    // exactly 1999.
    advance(1999);
    press(2);
    // Only the first press counts: Choice is the zero-based index 2 for "Apple", and the later
    // press adds no result line and no second finish.
    press(0);  // a second press after the answer
    EXPECT_EQ(resultsOf(QStringLiteral("Fruit")), QStringList({"Choice=2", "ResponseTime=1999"}));
    EXPECT_EQ(finished, 1);
}

TEST_F(MultipleChoice, TheTimeLimitLeavesThroughAfterTimeoutAndRecordsNothing) {
    // Each pass calls make(), which sets up a new form and session, so the two runs do not share a
    // step or results.
    for (bool withTransit : {true, false}) {
        SCOPED_TRACE(withTransit ? "AfterTimeout set" : "no AfterTimeout");
        finished = 0;
        auto* q = make<TQMChoice>(QStringLiteral("Fruit"), {QStringLiteral("Stone"), QStringLiteral("Apple")}, 5000);
        ProbeStep* after = nullptr;
        if (withTransit) q->setAfterTimeout(transitTo(QStringLiteral("Later"), after));
        // Taken before start() so that the elapsed time covers the whole limit: 4999 ms has no
        // effect, and one more makes 5000.
        const qint64 t0 = clock().nowMs();
        start(q);
        advance(4999);
        EXPECT_EQ(finished, 0);
        advance(1);
        EXPECT_EQ(clock().nowMs() - t0, 5000);
        // With AfterTimeout set, the transit's probe takes the timeout and the finish handler
        // never runs; without it, the step finishes through its handler.
        EXPECT_EQ(after ? after->runs : finished, 1);
        EXPECT_EQ(finished, withTransit ? 0 : 1);
        press(1);  // too late
        EXPECT_TRUE(results().isEmpty());
    }
}

TEST_F(MultipleChoice, APracticeRightAnswerGoesOnOnceAndItsTimeLimitNeverFiresAfterwards) {
    auto* q = make<TQMExample>(QStringLiteral("FruitPractice"), {QStringLiteral("Stone"), QStringLiteral("Apple")}, 5000);
    q->setProperty("Correct", 1);
    ProbeStep *right = nullptr, *late = nullptr;
    q->setAfterCorrect(transitTo(QStringLiteral("Right"), right));
    q->setAfterTimeout(transitTo(QStringLiteral("TooSlow"), late));
    start(q);
    advance(1000);
    press(1);
    // Well past the 5000 ms limit: a timer still pending after the right answer would enter
    // "TooSlow" here.
    advance(20000);
    EXPECT_EQ(right->runs, 1);
    EXPECT_EQ(late->runs, 0);  // the limit ended with the answer
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(MultipleChoice, AfterAWrongAnswerTheRightOneCanBeShownThenContinue) {
    auto* q = make<TQMExample>(QStringLiteral("FruitPractice"), {QStringLiteral("Stone"), QStringLiteral("Chair"), QStringLiteral("Apple")}, 5000);
    q->setProperty("Correct", 2);
    auto* sorry = add<TQFlash>(QStringLiteral("Sorry"));
    sorry->setProperty("Caption", QStringLiteral("Not quite."));
    sorry->setProperty("Timeout", 1500);
    q->setWrongMessage(sorry);
    ProbeStep* late = nullptr;
    q->setAfterTimeout(transitTo(QStringLiteral("TooSlow"), late));
    start(q);
    advance(500);
    press(0);
    EXPECT_TRUE(screen().flash.visible);
    // The wrong-answer flash has a Timeout of 1500 ms, so after this advance the step's own
    // buttons are back on screen.
    advance(1500);
    // The answers stay, inert; "Show Answer" is 11 % either side of the middle (the font size).
    EXPECT_EQ(shownButtons(), QStringList({"Stone (inert)", "Chair (inert)", "Apple (inert)", "Show Answer"}));
    EXPECT_TRUE(log().contains(QStringLiteral("SetButton: \"Show Answer\" at 399, 652 of size 225 by 77.")));
    // "Show Answer" is the fourth visible button, index 3, after the three answers.
    press(3);
    EXPECT_EQ(shownButtons(), QStringList({"Apple (inert)", "Continue"}));
    EXPECT_EQ(screen().buttons[2].bounds, QRect(696, 537, 307, 77));  // in its own place
    advance(10000);  // the 5 s limit ended with the wrong answer
    EXPECT_EQ(late->runs, 0);
    EXPECT_EQ(finished, 0);
    // Index 3 now holds "Continue", and this press is what finishes the step; a practice step
    // writes no results.
    press(3);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(MultipleChoice, WithNoFontSizeTheShowAnswerButtonKeepsTheDefaultWidth) {
    auto* q = make<TQMExample>(QStringLiteral("FruitPractice"), {QStringLiteral("Stone"), QStringLiteral("Apple")});
    // A size of 0 makes the step fall back to the window's font when sizing "Show Answer".
    q->setProperty("ButtonFontSize", 0);
    q->setProperty("Correct", 1);
    start(q);
    press(0);
    // The window's default font of 12 points stands in: 38 to 62 %.
    EXPECT_TRUE(log().contains(QStringLiteral("SetButton: \"Show Answer\" at 389, 652 of size 245 by 77.")));
}

TEST_F(MultipleChoice, NameEntryWritesEachFieldUnderItsCaptionOnOneLine) {
    form();
    host().StartSession();
    auto* n = add<TQName>(QStringLiteral("Subject"));
    n->setProperty("FieldCaptions", QStringList({"First name", "Family name", "Town", "Country", "Notes"}));
    host().GoToFrame(n, Handler(n, [this](QObject*) { ++finished; }));
    start(n);
    // Label 10..45 %, field 55..95 %, rows 10 % apart from 55 %; a fifth caption gets no field.
    EXPECT_EQ(screen().fields[1].label.caption, QStringLiteral("Family name"));
    EXPECT_EQ(screen().fields[1].label.bounds, QRect(102, 499, 358, 38));
    EXPECT_EQ(screen().fields[3].editBounds, QRect(563, 652, 409, 39));
    EXPECT_TRUE(log().contains(QStringLiteral("SetButton: \"Continue\" at 409, 614 of size 205 by 77.")));
    // The expected lines show a tab in a field written as a space and "\r\n" as two spaces, so
    // every result line keeps exactly two tab separators.
    host().setFieldText(0, QStringLiteral("Ann\tMarie"));
    host().setFieldText(2, QStringLiteral("Lower\r\nTown"));
    press(0);
    // Each caption is written once, including the fifth, which has no field and so records an
    // empty value.
    press(0);  // a second press writes nothing more
    EXPECT_EQ(results(), QStringList({"Subject\tFirst name\tAnn Marie", "Subject\tFamily name\t", "Subject\tTown\tLower  Town",
                                      "Subject\tCountry\t", "Subject\tNotes\t"}));
    EXPECT_EQ(finished, 1);
}

}  // namespace
