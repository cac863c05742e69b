/*
 * Tracks where the sprite is, which picture it shows and whether it is shown. It reports changes
 * through moved() with the areas before and after, so the window can redraw both.
 */
#include "sprite.h"

#include <QPainter>

QRect TSprite::area() const {
    if (!shown_) return QRect();
    // Every picture of the list has the list's size; an empty list covers nothing.
    const QSize size = images_.isEmpty() ? QSize() : images_.first().size();
    return QRect(position_, size);
}

void TSprite::relocate(int x, int y, int imageIndex, bool shown) {
    const QRect before = area();
    position_ = QPoint(x, y);
    imageIndex_ = imageIndex;
    shown_ = shown;
    const QRect after = area();
    // A shown sprite always signals, since its picture may change in place; a hidden sprite that
    // stays hidden has two empty areas and raises nothing.
    if (before != after || shown_) Q_EMIT moved(before, after);
}

void TSprite::Show(int x, int y, int imageIndex) { relocate(x, y, imageIndex, true); }

void TSprite::Move(int x, int y, int imageIndex) { relocate(x, y, imageIndex, shown_); }

void TSprite::Hide() {
    if (shown_) relocate(position_.x(), position_.y(), imageIndex_, false);
}

void TSprite::paint(QPainter& painter) const {
    if (!shown_ || imageIndex_ < 0 || imageIndex_ >= images_.size()) return;
    painter.drawImage(position_, images_[imageIndex_]);
}
