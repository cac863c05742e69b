#pragma once
// TFingerPointer shows one picture of an image list at its top-left corner and nothing else,
// so whatever lies under the control shows through around the picture.

#include "paintedcontrol.h"

#include <QImage>
#include <QList>

class TFingerPointer : public PaintedControl {
    Q_OBJECT
    Q_PROPERTY(QList<QImage> Images READ images WRITE setImages)
    Q_PROPERTY(int ImageIndex READ imageIndex WRITE setImageIndex)
public:
    explicit TFingerPointer(QObject* owner = nullptr) : PaintedControl(owner) {}

    const QList<QImage>& images() const { return images_; }
    void setImages(const QList<QImage>& images);
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int v);

    void paint(QPainter& painter) const override;

private:
    QList<QImage> images_;
    int imageIndex_ = 0;
};
