/*
 * Stores an image list and an index, calls invalidate on each change, and paints the chosen image
 * at the corner.
 */
#include "fingerpointer.h"

#include <QPainter>

void TFingerPointer::setImages(const QList<QImage>& images) {
    images_ = images;
    invalidate();
}

void TFingerPointer::setImageIndex(int v) {
    imageIndex_ = v;
    invalidate();
}

void TFingerPointer::paint(QPainter& painter) const {
    // An index that is negative or past the list's end paints nothing.
    if (imageIndex_ < 0 || imageIndex_ >= images_.size()) return;
    painter.drawImage(QPoint(0, 0), images_[imageIndex_]);
}
