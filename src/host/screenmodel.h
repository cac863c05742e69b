#pragma once
// The state of every control of the test window, in window pixels. The host changes it; the
// Qt window (or a headless run's screenshot) draws it, and touches are hit-tested against it.

#include "engine/color.h"
#include "engine/font.h"
#include "engine/handler.h"
#include "controls/matrixcontrol.h"
#include "controls/mazecontrol.h"
#include "controls/progressband.h"
#include "controls/simpleclock.h"
#include "controls/sprite.h"
#include "controls/tappingspot.h"
#include "controls/trafficlights.h"
#include "controls/trail.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

struct LabelItem {
    QRect bounds;
    bool visible = false;
    QString caption;
    Color fontColor = colors::Black;
    int fontHeight = 16;  // pixels
};

struct ButtonItem {
    QRect bounds;
    bool visible = false;
    bool enabled = false;
    QString caption;
    int fontSize = 12;  // points
    Color fontColor = colors::Black;
    QImage glyph;
    Handler onClick;
    int tag = 0;
};

struct DigitItem {
    QRect bounds;
    bool visible = false;
    QString caption;
    Color fontColor = colors::Black;
    int fontHeight = 16;
    Handler onClick;
};

struct FieldItem {
    LabelItem label;
    bool labelCentred = false;
    QRect editBounds;
    bool editVisible = false;
    QString editText;
};

struct SpotItem {
    QRect bounds;
    bool visible = false;
    Color color = colors::Teal;
};

struct ScreenModel {
    static constexpr int kButtons = 20;
    static constexpr int kDigits = 9;
    static constexpr int kFields = 4;
    static constexpr int kSpots = 10;
    static constexpr QSize kFlashSize{417, 114};
    static constexpr QSize kHotSpotSize{58, 57};

    QSize size{1024, 768};
    Color background = colors::BtnFace;
    bool demonstrationMode = false;

    LabelItem instruction;  // Memo1: black on white, centred, word wrap
    LabelItem memo;         // Memo2: the framed text box
    QRect memoFrame;
    bool memoFrameVisible = false;
    std::array<ButtonItem, kButtons> buttons;
    std::array<DigitItem, kDigits> digits;
    std::array<FieldItem, kFields> fields;
    std::array<SpotItem, kSpots> spots;
    int highlightedDigit = -1;

    struct {
        QRect bounds;
        bool visible = false;
        Color color = colors::White;
        QString caption;
    } whiteCard;

    struct {
        QRect bounds;
        bool visible = false;
        QImage picture;
    } image;

    struct {
        QRect bounds;
        bool visible = false;
        QString text;
        Font font = Font::flashDefault();
    } flash;

    // The painted controls, hidden at start; each draws itself.
    TProgressBand progressBar;
    TSimpleClock clock;
    TTappingSpot redSpot, greenSpot, yellowSpot, blueSpot, purpleSpot;
    TTrafficLights trafficLights;
    TTrail trail;
    TMatrixControl matrix;
    TMazeControl maze;
    // The demonstration hand, drawn above everything.
    TSprite sprite;

    ScreenModel();
    ScreenModel(const ScreenModel&) = delete;
    ScreenModel& operator=(const ScreenModel&) = delete;

    // The five round spots in the order the window's operations number them:
    // 0 purple, 1 red, 2 green, 3 yellow, 4 blue.
    TTappingSpot* spotByKind(int kind);
    // Controls drawn on the window itself, under everything else, bottom to top.
    std::array<const PaintedControl*, 3> windowDrawn() const { return {&trail, &progressBar, &clock}; }
    // Controls with a window of their own, above the window's drawing, bottom to top.
    std::array<PaintedControl*, 8> windowed() {
        return {&maze, &trafficLights, &matrix, &redSpot, &greenSpot, &yellowSpot, &blueSpot, &purpleSpot};
    }
    std::array<const PaintedControl*, 8> windowed() const {
        return {&maze, &trafficLights, &matrix, &redSpot, &greenSpot, &yellowSpot, &blueSpot, &purpleSpot};
    }
    std::array<PaintedControl*, 11> paintedControls() {
        return {&trail, &progressBar, &clock, &maze, &trafficLights, &matrix, &redSpot, &greenSpot, &yellowSpot, &blueSpot, &purpleSpot};
    }
    std::array<const PaintedControl*, 11> paintedControls() const {
        return {&trail, &progressBar, &clock, &maze, &trafficLights, &matrix, &redSpot, &greenSpot, &yellowSpot, &blueSpot, &purpleSpot};
    }

    QRect hotSpot() const {
        return QRect(size.width() - kHotSpotSize.width(), size.height() - kHotSpotSize.height(),
                     kHotSpotSize.width(), kHotSpotSize.height());
    }
};
