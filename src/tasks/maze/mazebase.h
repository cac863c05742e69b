#pragma once
// The hidden-path maze: a square board of circles with a start and a finish cell; the route
// between them is not shown. The subject moves a cursor one cell at a time with four arrow
// buttons; a move along the route is accepted with a tick, any other is refused with a
// cross. The base holds the route, the board's colours, the arrows and the signs that the
// task and its demonstration share.

#include "engine/frame.h"
#include "engine/percentrect.h"
#include "engine/steptimer.h"

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <functional>

class TQMazeBase : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QStringList Path MEMBER path_)
    Q_PROPERTY(Color StartColor MEMBER startColor_)
    Q_PROPERTY(Color NormalColor MEMBER normalColor_)
    Q_PROPERTY(Color BackgroundColor MEMBER backgroundColor_)
    Q_PROPERTY(Color FinishColor MEMBER finishColor_)
    Q_PROPERTY(Color CursorColor MEMBER cursorColor_)
    Q_PROPERTY(TPersRect* MazePos READ mazePos)
    Q_PROPERTY(TPersRect* SignPos READ signPos)
    Q_PROPERTY(QString CorrectSound MEMBER correctSound_)
    Q_PROPERTY(QString WrongSound MEMBER wrongSound_)
    Q_PROPERTY(QString PromptSound MEMBER promptSound_)
    Q_PROPERTY(int Size MEMBER size_)
    Q_PROPERTY(QImage GlyphUp MEMBER glyphUp_)
    Q_PROPERTY(QImage GlyphDown MEMBER glyphDown_)
    Q_PROPERTY(QImage GlyphLeft MEMBER glyphLeft_)
    Q_PROPERTY(QImage GlyphRight MEMBER glyphRight_)
    Q_PROPERTY(QImage CheckPicture MEMBER checkPicture_)
    Q_PROPERTY(QImage CrossPicture MEMBER crossPicture_)
public:
    // The arrow buttons; a button's index is its direction.
    enum Direction { Up = 0, Left = 1, Right = 2, Down = 3 };

    explicit TQMazeBase(QObject* owner = nullptr);

    void Stop() override;

    TPersRect* mazePos() const { return mazePos_; }
    TPersRect* signPos() const { return signPos_; }

    // Route line `index` (0-based) as a cell: "column,row", a missing or bad number reads 0.
    QPoint routeCell(int index) const;
    int routeLength() const { return int(path_.size()); }
    // The cell one move from `from`: never beyond the top or left edge, so a move off those
    // edges targets the cell itself.
    static QPoint target(QPoint from, Direction direction);
    // The direction of a neighbouring cell from `from`.
    static Direction directionTo(QPoint from, QPoint to);
    // Where the demonstration hand presses an arrow, in percent of the window.
    static QPoint arrowCentre(Direction direction);

protected:
    // A fresh board with the start and finish coloured; the cursor on the start.
    void ShowBoard();
    // The four arrow buttons, each calling `onMove` with its direction.
    void ShowArrows(std::function<void(Direction)> onMove);
    // Moves the cursor's colour from its cell to `to`.
    void MoveCursor(QPoint to);
    // The tick or the cross in SignPos for 800 ms, then `then`; a new sign restarts the time.
    void ShowTick(bool play, std::function<void()> then = nullptr);
    void ShowCross(bool play, std::function<void()> then = nullptr);
    void HideSign();

    QPoint cursor() const { return cursor_; }
    Color startColor() const { return startColor_; }
    Color finishColor() const { return finishColor_; }
    Color backgroundColor() const { return backgroundColor_; }
    const QString& promptSound() const { return promptSound_; }

private:
    void showSign(const QImage& picture, const QString& sound, bool play, std::function<void()> then);
    void signOver();

    QStringList path_;
    Color startColor_{0x00FFFF};
    Color normalColor_{0x0000FF};
    Color backgroundColor_{0xFFFFFF};
    Color finishColor_{0xFF0000};
    Color cursorColor_{0x000000};
    TPersRect* mazePos_;
    TPersRect* signPos_;
    QString correctSound_, wrongSound_, promptSound_;
    int size_ = 0;
    QImage glyphUp_, glyphDown_, glyphLeft_, glyphRight_;
    QImage checkPicture_, crossPicture_;

    QPoint cursor_;
    StepTimer signTimer_;
    std::function<void()> afterSign_;
};
