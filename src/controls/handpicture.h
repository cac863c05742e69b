#pragma once
// The two pictures of the demonstration hand, drawn by the station itself: a right hand
// pointing up with its index finger, resting (0) or pressing (1), 121 x 153 pixels on a
// transparent ground, the fingertip on the top edge at 40 % of the width.

#include <QImage>
#include <QList>

namespace handpicture {
inline constexpr int kWidth = 121;
inline constexpr int kHeight = 153;
// Where the fingertip touches, from the picture's top-left corner.
inline constexpr int kTipX = kWidth * 4 / 10;

QImage draw(bool pressing);
// Resting hand first, pressing hand second: the sprite's image list.
QList<QImage> imageList();
}  // namespace handpicture
