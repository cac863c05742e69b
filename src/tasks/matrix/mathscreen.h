#pragma once
// The matrix puzzle screen: a 9 by 9 board of rings and crosses whose bottom-right 3 by 3
// block the subject fills in by tapping, and an "OK" button that ends the step. Nothing is
// recorded.

#include "engine/frame.h"

#include <QStringList>

class TQMath : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QStringList Puzzle READ puzzle WRITE setPuzzle)
public:
    explicit TQMath(QObject* owner = nullptr);

    void DoRun() override;
    void Stop() override;

    const QStringList& puzzle() const { return puzzle_; }
    // Kept as exactly nine rows of nine cells: extra rows and cells are dropped, missing ones
    // are blank; "o" and "x" become "O" and "X", anything but a ring or a cross is blank.
    void setPuzzle(const QStringList& rows);

private:
    // OK: the board goes with the step (clearing the screen would leave it up).
    void Done();

    QStringList puzzle_;
};
