/*
 * Gives the test window's painted controls their starting names, sizes, colours and contents, and
 * maps the window operations' spot numbers to the five round spots. Every control is built hidden;
 * the host then places, shows and changes them through ScreenModel's fields, which the window or a
 * screenshot draws.
 */
#include "screenmodel.h"

#include "controls/handpicture.h"

ScreenModel::ScreenModel() {
    // The window's stored settings: sizes are starting values, the operations place them.
    progressBar.setObjectName(QStringLiteral("ProgressBar"));
    progressBar.setBounds(QRect(0, 0, 153, 17));
    progressBar.setMax(8);
    progressBar.setPosition(8);
    clock.setObjectName(QStringLiteral("Clock"));
    clock.setBounds(QRect(0, 0, 129, 113));
    clock.setCaption(QStringLiteral("30 seconds"));
    clock.setMax(30);
    clock.setPosition(5);
    // Each spot is paired with its object name and colour, so one loop names, sizes (25 by 25
    // pixels) and colours all five alike.
    const std::pair<TTappingSpot*, std::pair<const char*, Color>> spots[] = {
        {&redSpot, {"RedSpot", colors::Red}},          {&greenSpot, {"GreenSpot", colors::Green}},
        {&yellowSpot, {"YellowSpot", colors::Yellow}}, {&blueSpot, {"BlueSpot", colors::Blue}},
        {&purpleSpot, {"PurpleSpot", colors::Purple}},
    };
    for (const auto& [spot, setting] : spots) {
        spot->setObjectName(QString::fromLatin1(setting.first));
        spot->setBounds(QRect(0, 0, 25, 25));
        spot->setColor(setting.second);
    }
    trafficLights.setObjectName(QStringLiteral("TrafficLights"));
    trafficLights.setBounds(QRect(0, 0, 33, 97));
    trail.setObjectName(QStringLiteral("TrailControl"));
    trail.setBounds(QRect(0, 0, 177, 153));
    trail.setRadius(30);
    trail.setBoundary(2);
    Font trailFont;
    trailFont.name = QStringLiteral("Arial");
    trailFont.height = 19;
    trailFont.bold = true;
    trail.setFont(trailFont);
    matrix.setObjectName(QStringLiteral("MatrixPuzzle"));
    matrix.setBounds(QRect(0, 0, 121, 113));
    // Nine rows of nine spaces, then 'O' in the first cell of the first row and 'X' in the last
    // cell of the last row.
    QStringList setup(9, QString(9, QLatin1Char(' ')));
    setup[0][0] = QLatin1Char('O');
    setup[8][8] = QLatin1Char('X');
    matrix.setSetup(setup);
    maze.setObjectName(QStringLiteral("MazePuzzle"));
    sprite.setObjectName(QStringLiteral("Sprite"));
    sprite.setImages(handpicture::imageList());
    // Only the eleven controls paintedControls returns are hidden here; the sprite is not among
    // them, so its visibility is not changed.
    for (PaintedControl* c : paintedControls()) c->setVisible(false);
}

// The numbering is not the declaration order: kind 0 is purple and 1 is red. Any kind outside 0 to
// 4 gives null, which the caller must check.
TTappingSpot* ScreenModel::spotByKind(int kind) {
    switch (kind) {
    case 0: return &purpleSpot;
    case 1: return &redSpot;
    case 2: return &greenSpot;
    case 3: return &yellowSpot;
    case 4: return &blueSpot;
    default: return nullptr;
    }
}

