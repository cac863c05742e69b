#include "mathscreen.h"

namespace {
constexpr int kCells = 9;

QChar cellOf(QChar c) {
    if (c == QLatin1Char('O') || c == QLatin1Char('o')) return QLatin1Char('O');
    if (c == QLatin1Char('X') || c == QLatin1Char('x')) return QLatin1Char('X');
    return QLatin1Char(' ');
}
}  // namespace

TQMath::TQMath(QObject* owner) : TQFrame(owner) { setPuzzle({}); }

void TQMath::setPuzzle(const QStringList& rows) {
    puzzle_.clear();
    for (int r = 0; r < kCells; ++r) {
        QString row(kCells, QLatin1Char(' '));
        if (r < rows.size())
            for (int c = 0; c < kCells && c < rows[r].size(); ++c) row[c] = cellOf(rows[r][c]);
        puzzle_ << row;
    }
}

void TQMath::DoRun() {
    TQFrame::DoRun();
    // The board is given the nine rows, then rows 7 to 9 again with their right-hand three
    // cells blank; it draws and edits only the first nine, so the puzzle shows as stored.
    QStringList setup = puzzle_;
    for (int r = 6; r < kCells; ++r) setup << puzzle_[r].left(6) + QStringLiteral("   ");
    host()->SetMatrix(setup, PercentRect{30, 5, 70, 85});
    host()->SetButton(0, QStringLiteral("OK"), PercentRect{40, 90, 60, 100}, Handler(this, &TQMath::Done), -1,
                      colors::Black);
}

void TQMath::Done() {
    if (!isRunning()) return;
    host()->HideMatrix();
    Finish();
}

void TQMath::Stop() {
    if (host()) host()->HideMatrix();
    TQFrame::Stop();
}
