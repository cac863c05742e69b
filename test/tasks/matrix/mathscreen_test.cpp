// The matrix puzzle screen: how a stored puzzle is kept, what the board is given, and the
// "OK" button that ends the step without recording the board.

#include "support/hostfixture.h"

#include "tasks/matrix/mathscreen.h"

namespace {

class MatrixScreen : public HostTest {};

TEST_F(MatrixScreen, APuzzleIsKeptAsNineRowsOfNineRingsCrossesAndBlanks) {
    struct Case {
        const char* what;
        QStringList given;
        QStringList kept;  // the rows that differ from nine blanks, from the top
    };
    const QString blank(9, QLatin1Char(' '));
    for (const Case& c : {Case{"x and o become X and O, then blanks", {"xo"}, {"XO       "}},
                          Case{"letters other than o and x are blank", {"abcdefghi"}, {blank}},
                          Case{"long rows are cut at nine", {"OXOXOXOXOXOX"}, {"OXOXOXOXO"}},
                          Case{"ten rows keep the first nine", QStringList(9, "XXXXXXXXX") << "OOOOOOOOO", QStringList(9, "XXXXXXXXX")},
                          Case{"digits and spaces", {" 1O2X", "", "o"}, {"  O X    ", blank, "O        "}}}) {
        SCOPED_TRACE(c.what);
        TQMath m;
        m.setProperty("Puzzle", c.given);
        const QStringList kept = m.property("Puzzle").toStringList();
        ASSERT_EQ(kept.size(), 9);
        for (int r = 0; r < 9; ++r) EXPECT_EQ(kept[r], r < c.kept.size() ? c.kept[r] : blank) << "row " << r + 1;
    }
}

TEST_F(MatrixScreen, TheBoardShowsThePuzzleAndOkEndsTheStepWithoutRecordingIt) {
    form();
    host().StartSession();
    auto* m = add<TQMath>(QStringLiteral("Matrix"));
    m->setProperty("Puzzle", QStringList({"OXOXOXOXO", "XOXOXOXOX", "OOOXXXOOO", "XXXOOOXXX", "OXOXOXOXO", "XOXOXOXOX", "OOXXOOXXO",
                                          "XXOOXXOOX", "OXOXOXOXO"}));
    int finished = 0;
    host().GoToFrame(m, Handler(m, [&](QObject*) { ++finished; }));
    start(m);
    // Twelve rows: the nine as stored, then rows 7 to 9 with their last three cells blank.
    EXPECT_EQ(host().GetMatrix(), QStringList({"OXOXOXOXO", "XOXOXOXOX", "OOOXXXOOO", "XXXOOOXXX", "OXOXOXOXO", "XOXOXOXOX", "OOXXOOXXO",
                                               "XXOOXXOOX", "OXOXOXOXO", "OOXXOO   ", "XXOOXX   ", "OXOXOX   "}));
    EXPECT_TRUE(screen().matrix.isVisible());
    EXPECT_EQ(screen().matrix.bounds(), QRect(307, 38, 409, 614));  // 30..70 % by 5..85 %
    EXPECT_TRUE(log().contains(QStringLiteral("SetButton: \"OK\" at 409, 691 of size 205 by 77.")));
    // The subject fills in the bottom-right block (the cell in row 9, column 9 is a ring: a
    // tap makes it a cross), then presses OK.
    const QRect board = screen().matrix.bounds();
    touch(board.topLeft() + QPoint(board.width() * 17 / 18, board.height() * 17 / 18));
    EXPECT_EQ(host().GetMatrix()[8], QStringLiteral("OXOXOXOXX"));
    touch(screen().buttons[0].bounds.center());
    touch(screen().buttons[0].bounds.center());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(results().isEmpty());
    // The board goes with the step: the next screen neither shows it nor lets it be changed.
    EXPECT_FALSE(screen().matrix.isVisible());
    touch(board.topLeft() + QPoint(board.width() * 17 / 18, board.height() * 17 / 18));
    EXPECT_EQ(host().GetMatrix()[8], QStringLiteral("OXOXOXOXX"));
}

}  // namespace

namespace {

TEST_F(MatrixScreen, StopTakesTheBoardAway) {
    auto* m = add<TQMath>(QStringLiteral("Matrix"));
    start(m);
    ASSERT_TRUE(screen().matrix.isVisible());
    m->Stop();
    EXPECT_FALSE(screen().matrix.isVisible());
}

}  // namespace
