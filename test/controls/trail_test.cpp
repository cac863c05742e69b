// The circle-linking board: which touches link, the order of its events, and how linked
// circles and links are drawn.

#include "render.h"

#include "controls/trail.h"

#include <gtest/gtest.h>

namespace {

// Records the trail's events in the order they arrive.
struct EventLog : QObject {
    QStringList events;
    void watch(TTrail& trail) {
        trail.OnCompleted = Handler(this, [this](QObject*) { events << "completed"; });
        trail.OnLink = Handler(this, [this](QObject*) { events << "link"; });
        trail.OnError = Handler(this, [this](QObject*) { events << "error"; });
    }
};

// Two circles 100 pixels apart on a 200 x 100 board.
void twoCircles(TTrail& trail, int radius) {
    trail.setBounds(QRect(0, 0, 200, 100));
    trail.ClearCircles();
    trail.setRadius(radius);
    trail.AddCircle("1", 50, 50);
    trail.AddCircle("A", 150, 50);
}

TEST(Trail, TouchLinksOnlyInsideOneAndAHalfRadii) {
    struct Case {
        int radius;
        QPoint touch;
        bool links;
    };
    const Case cases[] = {
        {20, {80, 50}, false},  // exactly 30 pixels: on the boundary
        {20, {79, 50}, true},   // just inside
        {20, {50, 50}, true},   // the centre
        {30, {50, 95}, false},  // exactly 45 pixels
        {30, {50, 94}, true},
        {20, {68, 74}, false},  // 18^2 + 24^2 = 900 = 2.25 * 20^2, diagonally
        {20, {68, 73}, true},
    };
    for (const Case& c : cases) {
        TTrail trail;
        twoCircles(trail, c.radius);
        EventLog log;
        log.watch(trail);
        trail.mouseDown(c.touch);
        EXPECT_EQ(trail.linkedCount(), c.links ? 1 : 0) << "radius " << c.radius << " touch " << c.touch.x() << "," << c.touch.y();
        EXPECT_EQ(log.events, QStringList{c.links ? "link" : "error"});
    }
}

TEST(Trail, TouchingALinkedOrALaterCircleIsAnErrorAndChangesNothing) {
    TTrail trail;
    twoCircles(trail, 20);
    trail.AddCircle("2", 100, 90);
    EventLog log;
    log.watch(trail);

    trail.mouseDown({150, 50});  // the second circle before the first
    trail.mouseDown({50, 50});   // the first: links
    trail.mouseDown({50, 52});   // the first again
    trail.mouseDown({100, 90});  // the third before the second
    EXPECT_EQ(trail.linkedCount(), 1);
    EXPECT_EQ(log.events, (QStringList{"error", "link", "error", "error"}));
}

TEST(Trail, OfEquallyNearCirclesTheFirstIsTaken) {
    TTrail trail;
    twoCircles(trail, 60);
    EventLog log;
    log.watch(trail);
    trail.mouseDown({100, 50});  // halfway between both centres, inside 1.5 radii of each
    EXPECT_EQ(log.events, QStringList{"link"});
    trail.mouseDown({100, 50});  // now the first is still nearest but already linked
    EXPECT_EQ(log.events, (QStringList{"link", "error"}));
}

TEST(Trail, LinkingTheLastCircleCompletesBeforeItLinks) {
    TTrail trail;
    twoCircles(trail, 20);
    EventLog log;
    log.watch(trail);
    trail.mouseDown({50, 50});
    trail.mouseDown({150, 50});
    EXPECT_EQ(log.events, (QStringList{"link", "completed", "link"}));

    // A complete board links nothing more: touches are errors, LinkNext does nothing.
    trail.mouseDown({150, 50});
    trail.LinkNext();
    EXPECT_EQ(trail.linkedCount(), 2);
    EXPECT_EQ(log.events, (QStringList{"link", "completed", "link", "error"}));
}

TEST(Trail, WrongTouchWithoutAnErrorHandlerSoundsTheDefaultBeep) {
    TTrail trail;
    twoCircles(trail, 20);
    int beeps = 0;
    QObject::connect(&trail, &TTrail::defaultBeep, [&] { ++beeps; });
    trail.mouseDown({150, 50});
    EXPECT_EQ(beeps, 1);
    EventLog log;
    log.watch(trail);
    trail.mouseDown({150, 50});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(log.events, QStringList{"error"});
}

TEST(Trail, StartsWithFourCirclesAndHoldsAtMostFifty) {
    TTrail trail;
    ASSERT_EQ(trail.circleCount(), 4);
    const QPoint expected[] = {{100, 100}, {50, 100}, {50, 50}, {100, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(trail.circleLabel(i), QString::number(i + 1));
        EXPECT_EQ(QPoint(trail.CircleX(i), trail.CircleY(i)), expected[i]);
    }
    trail.ClearCircles();
    for (int i = 0; i < TTrail::kMaxCircles; ++i) ASSERT_TRUE(trail.AddCircle(QString::number(i), i, i));
    EXPECT_FALSE(trail.AddCircle("extra", 1, 1));
    EXPECT_EQ(trail.circleCount(), TTrail::kMaxCircles);
    EXPECT_EQ(trail.CircleX(TTrail::kMaxCircles), 0);
}

TEST(Trail, LinkedCirclesAreYellowAndJoinedByRedLinesBetweenCentres) {
    TTrail trail;
    trail.setBounds(QRect(0, 0, 260, 120));
    trail.ClearCircles();
    trail.AddCircle("", 40, 60);
    trail.AddCircle("", 140, 60);
    trail.AddCircle("", 220, 60);
    trail.LinkNext();
    trail.LinkNext();
    const QImage image = renderControl(trail);

    EXPECT_EQ(pixel(image, 40, 45), colors::Yellow);
    EXPECT_EQ(pixel(image, 140, 45), colors::Yellow);
    EXPECT_EQ(pixel(image, 220, 45), colors::White);
    // The link runs from centre to centre, over the circles and the gap between them.
    for (int x : {40, 55, 90, 125, 139}) EXPECT_EQ(pixel(image, x, 60), colors::Red) << "x " << x;
    EXPECT_EQ(pixel(image, 90, 59), backdrop());
    EXPECT_EQ(pixel(image, 90, 61), backdrop());
    // No link to the unlinked third circle.
    EXPECT_EQ(pixel(image, 180, 60), backdrop());
    // Outline: Boundary 2 in black on the rim.
    EXPECT_EQ(pixel(image, 40, 40), colors::Black);
}

TEST(Trail, LabelIsCentredOnItsCircle) {
    TTrail trail;
    trail.setBounds(QRect(0, 0, 120, 120));
    trail.ClearCircles();
    trail.setRadius(40);
    Font font;
    font.name = "Arial";
    font.height = 30;
    font.bold = true;
    font.color = colors::Red;
    trail.setFont(font);
    trail.AddCircle("88", 60, 60);
    const QImage image = renderControl(trail);

    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixel(image, x, y) == colors::Red) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // Two equal digits: the ink is centred across; down, the digits sit within the text cell.
    EXPECT_NEAR(ink.center().x(), 60, 2);
    EXPECT_NEAR(ink.center().y(), 60, 4);
}

}  // namespace
