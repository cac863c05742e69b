#include "handpicture.h"

#include <QPainter>
#include <QPainterPath>

namespace handpicture {

QImage draw(bool pressing) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor skin = pressing ? QColor(236, 188, 150) : QColor(246, 206, 170);
    const QColor outline(120, 72, 40);
    p.setPen(QPen(outline, 2));
    p.setBrush(skin);

    // A pressing finger is shortened a little, as if pushed into the screen.
    const int tipTop = pressing ? 6 : 1;
    const qreal fingerWidth = 22;
    const qreal fingerLeft = kTipX - fingerWidth / 2;

    // Folded middle, ring and little fingers, then the palm, then the thumb.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(fingerLeft + 18 + i * 19, 58 + i * 4, 20, 34), 9, 9);
    QPainterPath palm;
    palm.addRoundedRect(QRectF(fingerLeft - 6, 70, 86, 80), 22, 22);
    p.drawPath(palm);
    p.save();
    p.translate(fingerLeft - 6, 98);
    p.rotate(-35);
    p.drawRoundedRect(QRectF(-30, -10, 42, 20), 10, 10);
    p.restore();
    // The index finger with its nail.
    p.drawRoundedRect(QRectF(fingerLeft, tipTop, fingerWidth, 92 - tipTop), 11, 11);
    p.setBrush(QColor(252, 228, 214));
    p.drawRoundedRect(QRectF(fingerLeft + 5, tipTop + 4, fingerWidth - 10, 13), 5, 5);
    if (pressing) {
        // Small marks under the fingertip show the press.
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(kTipX - 16, 3), QPointF(kTipX - 10, 7));
        p.drawLine(QPointF(kTipX + 16, 3), QPointF(kTipX + 10, 7));
    }
    return image;
}

QList<QImage> imageList() { return {draw(false), draw(true)}; }

}  // namespace handpicture
