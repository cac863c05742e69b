// The session log's line format and elapsed times, and results filed with their echo.

#include "host/sessionlog.h"
#include "support/hostfixture.h"

namespace {

TEST(SessionLog, LineFormatAndElapsedTime) {
    SessionLog log;
    const QDateTime t0(QDate(2026, 3, 1), QTime(9, 5, 7, 42));
    // A line holds the time of day as unpadded hours, minutes, seconds and milliseconds, then the
    // ms elapsed since the previous line in brackets, a tab and the text. The first line shows
    // (0).
    EXPECT_EQ(log.write(t0, QStringLiteral("first")), QStringLiteral("9h 5m 7s 42ms (0)\tfirst"));
    // 1500 ms after 9:05:07.042 is 9:05:08.542, and the bracket holds 1500.
    EXPECT_EQ(log.write(t0.addMSecs(1500), QStringLiteral("second")), QStringLiteral("9h 5m 8s 542ms (1500)\tsecond"));
    log.clear();
    // A new session still counts from the last line of the one before.
    EXPECT_EQ(log.write(t0.addMSecs(1500 + 86400000LL + 20), QStringLiteral("next day")),
              QStringLiteral("9h 5m 8s 562ms (20)\tnext day"));
    // clear dropped the earlier lines, so only the new one is left.
    EXPECT_EQ(log.lines().size(), 1);
}

using Results = HostTest;

TEST_F(Results, LinesAreKeptInOrderAndEchoedToTheLog) {
    form();
    ASSERT_TRUE(host().StartSession());
    host().SetResultSection(QStringLiteral("A"));
    host().WriteResult(QStringLiteral("x"), QStringLiteral("1"));
    host().SetResultSection(QStringLiteral("B"));
    host().WriteResult(QStringLiteral("y"), QStringLiteral("2"));
    // A repeated result is kept and echoed again, not merged.
    host().WriteResult(QStringLiteral("y"), QStringLiteral("2"));
    EXPECT_EQ(*host().resultsList(), QStringList({QStringLiteral("A\tx\t1"), QStringLiteral("B\ty\t2"), QStringLiteral("B\ty\t2")}));
    EXPECT_EQ(log(), QStringList({QStringLiteral("A.x = 1"), QStringLiteral("B.y = 2"), QStringLiteral("B.y = 2")}));
}

TEST_F(Results, WithoutASessionTheResultIsLoggedAndReportedEachTime) {
    host().SetResultSection(QStringLiteral("A"));
    host().WriteResult(QStringLiteral("x"), QStringLiteral("1"));
    host().WriteResult(QStringLiteral("x"), QStringLiteral("2"));
    EXPECT_EQ(log(), QStringList({QStringLiteral("A.x = 1"), QStringLiteral("A.x = 2")}));
    // Without a session every write shows the failure message once and is still echoed to the log.
    EXPECT_EQ(dialogs().shown(), QStringList(2, QStringLiteral("message: Failed to write results to disk.")));
    EXPECT_FALSE(host().resultsList().has_value());
}

TEST_F(Results, TouchesAreLoggedWhileASessionIsOpen) {
    form();
    host().pointerDown(QPoint(10, 20));
    // A touch before StartSession is not logged.
    EXPECT_TRUE(log().isEmpty());
    ASSERT_TRUE(host().StartSession());
    host().pointerDown(QPoint(512, 384));
    host().pointerMove(QPoint(520, 390));
    host().pointerUp(QPoint(520, 390));
    // A move after the release is not logged as a drag.
    host().pointerMove(QPoint(530, 390));
    EXPECT_EQ(log(), QStringList({QStringLiteral("Touch at (512, 384)."), QStringLiteral("Drag to (520, 390)."),
                                  QStringLiteral("Release at (520, 390).")}));
    int x = 0, y = 0;
    bool down = true;
    EXPECT_FALSE(host().GetLastTouch(x, y, down));
    // The last touch comes back scaled to 0..100 of 1024 by 768 with integer division:
    // 520*100/1024 = 50 and 390*100/768 = 50. GetLastTouch returns false here.
    EXPECT_EQ(QPoint(x, y), QPoint(520 * 100 / 1024, 390 * 100 / 768));
}

}  // namespace
