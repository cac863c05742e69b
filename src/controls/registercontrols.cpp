/*
 * Fills a ClassRegistry with the painted control types and the sprite, each under a name spelled
 * exactly as its C++ class.
 */
#include "registercontrols.h"

#include "fingerpointer.h"
#include "mazecontrol.h"
#include "matrixcontrol.h"
#include "progressband.h"
#include "simpleclock.h"
#include "sprite.h"
#include "tappingspot.h"
#include "trafficlights.h"
#include "trail.h"

#include "engine/classregistry.h"

// Nine types are added, one call each, TSprite among them although it derives from QObject rather
// than PaintedControl.
void registerControlsClasses(ClassRegistry& registry) {
    registry.add<TTrail>(QStringLiteral("TTrail"));
    registry.add<TProgressBand>(QStringLiteral("TProgressBand"));
    registry.add<TSimpleClock>(QStringLiteral("TSimpleClock"));
    registry.add<TTappingSpot>(QStringLiteral("TTappingSpot"));
    registry.add<TTrafficLights>(QStringLiteral("TTrafficLights"));
    registry.add<TMatrixControl>(QStringLiteral("TMatrixControl"));
    registry.add<TFingerPointer>(QStringLiteral("TFingerPointer"));
    registry.add<TSprite>(QStringLiteral("TSprite"));
    registry.add<TMazeControl>(QStringLiteral("TMazeControl"));
}
