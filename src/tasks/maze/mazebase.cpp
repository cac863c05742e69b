/*
 * Holds the maze pieces: parsing the route from Path, computing move targets and directions,
 * drawing the board and arrow buttons, moving the cursor colour, and showing the tick or cross.
 * cursor_ is set by ShowBoard and changed only by MoveCursor, so ShowBoard must run before any
 * move is checked. A sign's follow-up waits in afterSign_ until signOver runs it once when the 800
 * ms timer fires; Stop drops it.
 */
#include "mazebase.h"

#include "engine/sender.h"

namespace {
constexpr int kSignMs = 800;

// One arrow button's caption and placement in percent of the window. kArrows keeps them in
// Direction order, so a direction indexes its own entry.
struct Arrow {
    const char* caption;
    PercentRect rect;
};
// Indexed by direction.
constexpr Arrow kArrows[] = {
    {"Up", {45, 55, 55, 65}},
    {"Left", {30, 70, 40, 80}},
    {"Right", {60, 70, 70, 80}},
    {"Down", {45, 85, 55, 95}},
};
}  // namespace

TQMazeBase::TQMazeBase(QObject* owner)
    : TQFrame(owner), mazePos_(new TPersRect(30, 5, 70, 45, this)), signPos_(new TPersRect(45, 47, 55, 57, this)) {}

QPoint TQMazeBase::routeCell(int index) const {
    // value() gives an empty string for an out-of-range index or a missing part, which toInt reads
    // as 0. For example, "3, 4" gives column 3, row 4, and index -1 gives (0, 0).
    const QStringList parts = path_.value(index).split(QLatin1Char(','));
    return QPoint(parts.value(0).trimmed().toInt(), parts.value(1).trimmed().toInt());
}

QPoint TQMazeBase::target(QPoint from, Direction direction) {
    switch (direction) {
    case Up: return QPoint(from.x(), qMax(0, from.y() - 1));
    case Left: return QPoint(qMax(0, from.x() - 1), from.y());
    // Right and Down are not limited by Size; only the top and left edges clamp.
    case Right: return QPoint(from.x() + 1, from.y());
    case Down: return QPoint(from.x(), from.y() + 1);
    }
    return from;
}

TQMazeBase::Direction TQMazeBase::directionTo(QPoint from, QPoint to) {
    // The checks run in the order right, down, left, up, so for cells that are not neighbours the
    // first match in that order wins; equal cells give Up.
    if (to.x() > from.x()) return Right;
    if (to.y() > from.y()) return Down;
    if (to.x() < from.x()) return Left;
    return Up;
}

QPoint TQMazeBase::arrowCentre(Direction direction) {
    const PercentRect& r = kArrows[direction].rect;
    // Integer centre of the arrow's rect; e.g. Up's {45, 55, 55, 65} gives (50, 60).
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void TQMazeBase::ShowBoard() {
    // The cursor goes back to the start cell, so each new board begins a fresh walk.
    cursor_ = routeCell(0);
    const QPoint finish = routeCell(routeLength() - 1);
    host()->SetMaze(size_, mazePos_->rect(), normalColor_, backgroundColor_);
    host()->SetMazeCell(cursor_.x(), cursor_.y(), int(startColor_.value));
    host()->SetMazeCell(finish.x(), finish.y(), int(finishColor_.value));
}

void TQMazeBase::ShowArrows(std::function<void(Direction)> onMove) {
    const QImage* glyphs[] = {&glyphUp_, &glyphLeft_, &glyphRight_, &glyphDown_};
    for (int d = Up; d <= Down; ++d) {
        host()->SetButton(d, QString::fromLatin1(kArrows[d].caption), kArrows[d].rect,
                          Handler(this, [onMove](QObject* sender) {
                              const int d = senderTag(sender);
                              // The tag is the button index, which the loop set to the direction.
                              // A null onMove makes the buttons do nothing.
                              if (onMove && d >= Up && d <= Down) onMove(Direction(d));
                          }),
                          0, colors::Black);
        host()->SetButtonGlyph(d, *glyphs[d]);
    }
}

void TQMazeBase::MoveCursor(QPoint to) {
    host()->SetMazeCell(cursor_.x(), cursor_.y(), int(normalColor_.value));
    host()->SetMazeCell(to.x(), to.y(), int(cursorColor_.value));
    cursor_ = to;
}

void TQMazeBase::ShowTick(bool play, std::function<void()> then) { showSign(checkPicture_, correctSound_, play, std::move(then)); }

void TQMazeBase::ShowCross(bool play, std::function<void()> then) { showSign(crossPicture_, wrongSound_, play, std::move(then)); }

void TQMazeBase::showSign(const QImage& picture, const QString& sound, bool play, std::function<void()> then) {
    host()->ShowPicture(&picture, signPos_->rect());
    // A new sign replaces any pending follow-up and restarts the timer, so only the latest sign's
    // `then` runs.
    afterSign_ = std::move(then);
    signTimer_.start(host()->scheduler(), kSignMs, [this] { signOver(); });
    if (play && !sound.isEmpty()) host()->PlayFile(sound, std::nullopt, Handler());
}

void TQMazeBase::signOver() {
    HideSign();
    // afterSign_ is cleared explicitly, since a moved-from std::function is left unspecified. It
    // is cleared before the call because `then` may show a new sign and store a new follow-up.
    if (auto then = std::move(afterSign_)) {
        afterSign_ = nullptr;
        then();
    }
}

void TQMazeBase::HideSign() {
    signTimer_.kill();
    if (host()) host()->ShowPicture(nullptr, signPos_->rect());
}

void TQMazeBase::Stop() {
    signTimer_.kill();
    afterSign_ = nullptr;
    TQFrame::Stop();
}
