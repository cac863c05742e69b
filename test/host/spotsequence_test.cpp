// The spot-sequence task: presentation timing, the response phase and its time-out, and how
// touches are turned into letters.

#include "support/hostfixture.h"

namespace {

class SpotSequence : public HostTest {
protected:
    void startSequence(const QString& letters, int responseTimeout = 5000, bool ignoreTouches = false) {
        host().StartSpotSequence(letters, 1000, 200, 1000, 5000, responseTimeout,
                                 Handler(nullptr, [this](QObject*) { shown << clock().nowMs(); }),
                                 Handler(nullptr, [this](QObject*) { interrupted << clock().nowMs(); }),
                                 Handler(nullptr, [this](QObject*) { done << clock().nowMs(); }), ignoreTouches);
    }
    // Which spots are lit red now, as letters.
    QString lit() {
        QString out;
        for (int i = 0; i < 9; ++i)
            if (screen().spots[i].visible && screen().spots[i].color == colors::Red) out += QChar('a' + i);
        return out;
    }
    QPoint spot(char letter) { return screen().spots[letter - 'a'].bounds.topLeft() + QPoint(5, 5); }

    QList<qint64> shown, interrupted, done;
};

TEST_F(SpotSequence, PresentsEachSpotThenBeepsAndWaitsForTheAnswer) {
    startSequence(QStringLiteral("aei"));
    const qint64 t0 = clock().nowMs();
    struct Moment {
        qint64 at;
        QString lit;
    };
    // a lights at 1000 for 200 ms, e at 2200, i at 3400.
    for (const Moment& m : {Moment{999, ""}, Moment{1000, "a"}, Moment{1199, "a"}, Moment{1200, ""}, Moment{2200, "e"},
                            Moment{2400, ""}, Moment{3400, "i"}, Moment{3599, "i"}, Moment{3600, ""}}) {
        clock().runUntil(t0 + m.at);
        EXPECT_EQ(lit(), m.lit) << "at " << m.at;
    }
    EXPECT_EQ(shown, QList<qint64>({t0 + 3600}));
    takeLog();
    clock().runUntil(t0 + 8600);
    EXPECT_EQ(shown, QList<qint64>({t0 + 3600, t0 + 8600}));
    EXPECT_TRUE(takeLog().contains(QStringLiteral("PlayFile: \"Beep.wav\".")));
    // Each touch in the response phase restarts the 5 s wait from the press.
    clock().runUntil(t0 + 11000);
    touch(spot('e'));
    clock().runUntil(t0 + 15999);
    EXPECT_TRUE(done.isEmpty());
    clock().advance(1);
    EXPECT_EQ(done, QList<qint64>({t0 + 16000}));
    EXPECT_EQ(host().GetSpotResponse(), QStringLiteral("e"));
    EXPECT_TRUE(interrupted.isEmpty());
}

TEST_F(SpotSequence, ATouchDuringThePresentationInterruptsAndStillCounts) {
    startSequence(QStringLiteral("abc"));
    advance(1100);
    touch(spot('h'));
    EXPECT_EQ(interrupted.size(), 1);
    EXPECT_EQ(host().GetSpotResponse(), QStringLiteral("h"));
    advance(20000);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(done.isEmpty());
}

TEST_F(SpotSequence, AStepThatStartsItsNextSequenceOnTheInterruptionGetsAFreshOne) {
    // The step hears of the interruption after the touch is in the old response; the new
    // sequence starts empty, and the touched square still flashes for its 200 ms.
    host().StartSpotSequence(QStringLiteral("abc"), 1000, 200, 1000, 5000, 5000, Handler(),
                             Handler(nullptr, [this](QObject*) {
                                 interrupted << clock().nowMs();
                                 EXPECT_EQ(host().GetSpotResponse(), QStringLiteral("h"));
                                 startSequence(QStringLiteral("d"));
                             }),
                             Handler(), false);
    advance(1100);
    host().pointerDown(spot('h'));
    EXPECT_EQ(interrupted.size(), 1);
    EXPECT_EQ(host().GetSpotResponse(), QString());
    EXPECT_EQ(lit(), QStringLiteral("h"));
    advance(200);
    EXPECT_EQ(lit(), QString());
    advance(800);
    EXPECT_EQ(lit(), QStringLiteral("d"));  // the new sequence runs on its own time
}

TEST_F(SpotSequence, TwoQuickTouchesLeaveOnlyTheSecondLit) {
    startSequence(QStringLiteral("a"));
    advance(8600);
    touch(spot('b'));
    EXPECT_EQ(lit(), QStringLiteral("b"));
    advance(20);
    touch(spot('c'));
    EXPECT_EQ(lit(), QStringLiteral("c"));
    advance(200);
    EXPECT_EQ(lit(), QString());
    EXPECT_EQ(host().GetSpotResponse(), QStringLiteral("bc"));
}

TEST_F(SpotSequence, TouchesGoToTheNearestSpotCorner) {
    startSequence(QStringLiteral("a"));
    advance(8600);
    // Far below every spot: still the nearest one (d, the lowest) rather than a lost touch.
    touch(QPoint(420, 760));
    touch(QPoint(0, 0));
    EXPECT_EQ(host().GetSpotResponse(), QStringLiteral("dc"));
}

TEST_F(SpotSequence, WithoutResponseTimeoutOnlyTheFirstButtonEndsIt) {
    startSequence(QStringLiteral("a"), 0);
    advance(60000);
    EXPECT_TRUE(done.isEmpty());
    host().SetButton(0, QStringLiteral("Done"), {40, 80, 60, 90}, Handler(), 0, colors::Black);
    // SetButton replaced the finishing handler; the sequence set it on the hidden button.
    startSequence(QStringLiteral("a"), 0);
    advance(8600);
    EXPECT_TRUE(bool(screen().buttons[0].onClick));
    screen().buttons[0].onClick(nullptr);
    EXPECT_EQ(done.size(), 1);
}

TEST_F(SpotSequence, IgnoredTouchesAndStopping) {
    startSequence(QStringLiteral("ab"), 5000, true);
    advance(1100);
    touch(spot('c'));
    EXPECT_TRUE(interrupted.isEmpty());
    EXPECT_EQ(host().GetSpotResponse(), QString());
    host().StopSpotSequence();
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(screen().spots[i].visible);
    advance(20000);
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
