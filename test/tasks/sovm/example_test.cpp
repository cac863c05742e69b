// The verified practice item: where a right copy, a wrong one and a fail start lead, retries
// on the next sequence, and what happens when the list has been used up.

#include "sovmfixture.h"

#include "support/probestep.h"
#include "tasks/sovm/sovmexample.h"

namespace {

class SovmExample : public SovmTest {
protected:
    void SetUp() override {
        form();
        item = add<TQSovmExample>(QStringLiteral("SOVMexample"));
        item->setProperty("Sequences", QStringList({"ab", "cd", "ef"}));
        instructions = add<ProbeStep>(QStringLiteral("Instructions"));
        terminated = add<ProbeStep>(QStringLiteral("Terminated"));
        auto* back = add<TQTransit>(QStringLiteral("Back"));
        back->setNextFrame(instructions);
        auto* stop = add<TQTransit>(QStringLiteral("Stop"));
        stop->setNextFrame(terminated);
        item->setBackToInstructions(back);
        item->setTerminate(stop);
    }
    // Enters the item and answers: the squares copied after the beep, "!" for a touch before
    // it, "-" for nothing at all. Returns where the step went.
    QString enter(const QString& answer) {
        const int before = finished + instructions->runs + terminated->runs, heard = beeps();
        host().GoToFrame(item, Handler(item, [this](QObject*) { ++finished; }));
        start(item);
        if (answer == QStringLiteral("!")) {
            advance(500);
            touch(square(QLatin1Char('a')));
        } else if (answer != QStringLiteral("-")) {
            EXPECT_TRUE(waitUntil([this, heard] { return beeps() > heard; }));
            copy(answer);
        }
        EXPECT_TRUE(waitUntil([&] { return finished + instructions->runs + terminated->runs > before; }, 30000));
        return host().currentFrame() == item ? QStringLiteral("finished") : host().currentFrame()->Name();
    }
    TQSovmExample* item = nullptr;
    ProbeStep *instructions = nullptr, *terminated = nullptr;
    int finished = 0;
};

TEST_F(SovmExample, ARightCopyFinishes) { EXPECT_EQ(enter(QStringLiteral("ab")), QStringLiteral("finished")); }

TEST_F(SovmExample, EachRetryTakesTheNextSequenceAndOneFailureTooManyTerminates) {
    EXPECT_EQ(enter(QStringLiteral("ba")), QStringLiteral("Instructions"));
    EXPECT_EQ(enter(QStringLiteral("!")), QStringLiteral("Terminated"));  // the second failure, MaxAllowedFailure 1
    item->setProperty("MaxAllowedFailure", 5);
    EXPECT_EQ(enter(QStringLiteral("ef")), QStringLiteral("finished"));  // the third sequence
    EXPECT_EQ(item->attempts(), 2);
}

TEST_F(SovmExample, AUsedUpListTerminatesRatherThanReadingPastItsEnd) {
    item->setProperty("Sequences", QStringList({"ab"}));
    item->setProperty("MaxAllowedFailure", 5);
    EXPECT_EQ(enter(QStringLiteral("ba")), QStringLiteral("Instructions"));
    EXPECT_EQ(enter(QStringLiteral("-")), QStringLiteral("Terminated"));
    EXPECT_EQ(beeps(), 1);  // no board for a sequence that is not there
}

TEST_F(SovmExample, WithoutItsTransitionsAFailureFinishesAndANewSessionStartsOver) {
    item->setBackToInstructions(nullptr);
    EXPECT_EQ(enter(QStringLiteral("")), QStringLiteral("finished"));
    EXPECT_EQ(item->attempts(), 1);
    item->Reset();
    EXPECT_EQ(enter(QStringLiteral("ab")), QStringLiteral("finished"));  // the first sequence again
    EXPECT_EQ(item->attempts(), 0);
}

}  // namespace
