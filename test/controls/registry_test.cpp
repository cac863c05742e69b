// The painted controls are created by class name, owned by the window that loads them, with
// their published defaults readable and settable by property name as the loader does.

#include "controls/registercontrols.h"
#include "engine/classregistry.h"
#include "engine/color.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// names() keeps registration order. create gives each control the owner as its parent and a meta
// class name equal to the registered name.
TEST(ControlsRegistry, RegistersEveryControlInOrderWithItsOwner) {
    ClassRegistry registry;
    registerControlsClasses(registry);
    const QStringList expected{"TTrail",         "TProgressBand",  "TSimpleClock",
                               "TTappingSpot",   "TTrafficLights", "TMatrixControl",
                               "TFingerPointer", "TSprite",        "TMazeControl"};
    EXPECT_EQ(registry.names(), expected);
    QObject owner;
    for (const QString& name : expected) {
        QObject* control = registry.create(name, &owner);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->parent(), &owner);
        EXPECT_EQ(QString(control->metaObject()->className()), name);
    }
}

// Every control comes from create and is read through QObject::property, as the loader reads it.
// The owner parents and later deletes them all.
TEST(ControlsRegistry, PublishedDefaultsAndSettingByName) {
    ClassRegistry registry;
    registerControlsClasses(registry);
    QObject owner;
    struct Case {
        const char* className;
        const char* property;
        QVariant expected;
    };
    const Case defaults[] = {
        {"TTrail", "Radius", 20},
        {"TTrail", "Boundary", 2},
        {"TProgressBand", "Max", 0},
        {"TProgressBand", "Position", 0},
        {"TSimpleClock", "Max", -1},
        {"TSimpleClock", "Caption", QString()},
        {"TTappingSpot", "Border", false},
        {"TFingerPointer", "ImageIndex", 0},
        {"TMazeControl", "Radius", 80},
        {"TMazeControl", "Rows", 8},
        {"TMazeControl", "Visible", true},
    };
    for (const Case& c : defaults) {
        QObject* control = registry.create(c.className, &owner);
        EXPECT_EQ(control->property(c.property), c.expected) << c.className << "." << c.property;
    }
    QObject* spot = registry.create("TTappingSpot", &owner);
    EXPECT_EQ(spot->property("Color").value<Color>(), colors::Red);
    EXPECT_EQ(registry.create("TMazeControl", &owner)->property("CircleFill").value<Color>(), Color(0x0000FF));
    // The default Setup is nine rows of nine spaces, an all-blank board.
    EXPECT_EQ(registry.create("TMatrixControl", &owner)->property("Setup").toStringList(),
              QStringList(9, QString(9, ' ')));

    // Light is an enum property that reads back as its key name. setProperty returns true for a
    // known key and false for one the enum does not define.
    QObject* lights = registry.create("TTrafficLights", &owner);
    EXPECT_EQ(QString(lights->property("Light").toByteArray()), "tlNone");
    ASSERT_TRUE(lights->setProperty("Light", "tlRed"));
    EXPECT_EQ(QString(lights->property("Light").toByteArray()), "tlRed");
    EXPECT_FALSE(lights->setProperty("Light", "tlPurple"));
}

}  // namespace
