#pragma once
// A host on virtual time with a maze step on an 8 by 8 board, tick and cross pictures that
// tell each other apart, and a subject who presses the arrow buttons.

#include "support/hostfixture.h"

#include "tasks/maze/mazebase.h"

#include <QImage>

class MazeTest : public HostTest {
public:
    enum Arrow { Up = 0, Left = 1, Right = 2, Down = 3 };

protected:
    MazeTest() {
        tick.fill(Qt::green);
        cross.fill(Qt::red);
    }
    // The step's route, board and signs as the battery sets them.
    void configure(TQMazeBase* step, const QStringList& path) {
        step->setProperty("Path", path);
        step->setProperty("Size", 8);
        step->setProperty("CheckPicture", tick);
        step->setProperty("CrossPicture", cross);
    }
    void press(Arrow a) { touch(screen().buttons[a].bounds.center()); }
    // What the sign area shows: "tick", "cross" or "" when nothing.
    QString sign() {
        if (!screen().image.visible) return QString();
        if (screen().image.picture == tick) return QStringLiteral("tick");
        if (screen().image.picture == cross) return QStringLiteral("cross");
        return QStringLiteral("?");
    }
    Color cell(int column, int row) { return screen().maze.cell(column, row); }
    bool arrowsShown() { return screen().buttons[Up].visible && screen().buttons[Up].caption == QStringLiteral("Up"); }

    QImage tick{8, 8, QImage::Format_RGB32};
    QImage cross{8, 8, QImage::Format_RGB32};
};
