// The demonstration hand's sprite and the finger pointer: which picture is drawn where.

#include "render.h"

#include "controls/fingerpointer.h"
#include "controls/sprite.h"

#include <gtest/gtest.h>

namespace {

// Two 10 x 12 pictures in plain colours: the resting and the pressing hand.
QList<QImage> handPictures() {
    // Picture 0 is green and picture 1 is blue, so a pixel shows which index was drawn.
    QImage resting(10, 12, QImage::Format_RGB32), pressing(10, 12, QImage::Format_RGB32);
    resting.fill(Qt::green);
    pressing.fill(Qt::blue);
    return {resting, pressing};
}

QImage screenWith(const TSprite& sprite) {
    // A fixed 60 by 60 backdrop, so the sprite's position reads directly as pixel coordinates.
    QImage screen(60, 60, QImage::Format_RGB32);
    screen.fill(kBackdrop);
    QPainter painter(&screen);
    sprite.paint(painter);
    return screen;
}

TEST(Sprite, ShowMoveAndHideDrawThePictureAtItsPlace) {
    TSprite sprite;
    sprite.setImages(handPictures());
    QList<std::pair<QRect, QRect>> moves;
    // Each move records the area the picture left and the area it now covers; an empty QRect
    // stands for no area.
    QObject::connect(&sprite, &TSprite::moved, [&](QRect from, QRect to) { moves.append({from, to}); });

    EXPECT_FALSE(sprite.IsShown());
    // An unshown sprite paints exactly what a default-constructed one paints, which is nothing.
    EXPECT_EQ(screenWith(sprite), screenWith(TSprite()));

    sprite.Show(5, 6, 0);
    QImage screen = screenWith(sprite);
    // Picture 0 at 5,6 covers x 5..14 and y 6..17, so 14,17 is its last pixel and 15,6 lies just
    // past it.
    EXPECT_EQ(pixel(screen, 5, 6), Color::fromQColor(Qt::green));
    EXPECT_EQ(pixel(screen, 14, 17), Color::fromQColor(Qt::green));
    EXPECT_EQ(pixel(screen, 15, 6), backdrop());

    // Move also switches the picture: index 1 draws blue, and the old area returns to the
    // backdrop.
    sprite.Move(30, 40, 1);
    screen = screenWith(sprite);
    EXPECT_EQ(pixel(screen, 5, 6), backdrop());
    EXPECT_EQ(pixel(screen, 30, 40), Color::fromQColor(Qt::blue));

    sprite.Hide();
    EXPECT_FALSE(sprite.IsShown());
    EXPECT_EQ(pixel(screenWith(sprite), 30, 40), backdrop());

    using Areas = std::pair<QRect, QRect>;
    EXPECT_EQ(moves, (QList<Areas>{{QRect(), QRect(5, 6, 10, 12)},
                                   {QRect(5, 6, 10, 12), QRect(30, 40, 10, 12)},
                                   {QRect(30, 40, 10, 12), QRect()}}));
}

TEST(Sprite, HiddenSpriteFollowsMovesWithoutAppearing) {
    TSprite sprite;
    sprite.setImages(handPictures());
    sprite.Move(20, 25, 1);
    EXPECT_FALSE(sprite.IsShown());
    // Moving a hidden sprite updates its position without showing it.
    EXPECT_EQ(sprite.position(), QPoint(20, 25));
    EXPECT_EQ(pixel(screenWith(sprite), 20, 25), backdrop());

    // A picture index outside the list draws nothing, even while shown.
    sprite.Show(20, 25, 2);
    // Show marks the sprite as shown even though index 2 is past the two pictures.
    EXPECT_TRUE(sprite.IsShown());
    EXPECT_EQ(pixel(screenWith(sprite), 20, 25), backdrop());
}

TEST(FingerPointer, DrawsTheChosenPictureAtItsCornerAndNothingForABadIndex) {
    TFingerPointer pointer;
    pointer.setBounds(QRect(0, 0, 20, 20));
    pointer.setImages(handPictures());
    // The pointer draws at the top-left of its bounds: the blue 10 by 12 picture covers 0..9 and
    // 0..11, and 10,5 falls just outside it.
    pointer.setImageIndex(1);
    QImage image = renderControl(pointer);
    EXPECT_EQ(pixel(image, 0, 0), Color::fromQColor(Qt::blue));
    EXPECT_EQ(pixel(image, 9, 11), Color::fromQColor(Qt::blue));
    EXPECT_EQ(pixel(image, 10, 5), backdrop());

    // Both an index past the end and a negative one leave the backdrop untouched.
    for (int index : {2, -1}) {
        pointer.setImageIndex(index);
        image = renderControl(pointer);
        EXPECT_EQ(pixel(image, 0, 0), backdrop()) << "index " << index;
    }
}

}  // namespace
