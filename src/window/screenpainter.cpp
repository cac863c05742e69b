#include "screenpainter.h"

#include <QFont>
#include <QPainter>

namespace {

const QColor kFaceColor(240, 240, 240);
const QColor kShadow(160, 160, 160);
const QColor kDarkShadow(105, 105, 105);
const QColor kLight(255, 255, 255);

QFont arialBold(int pixelHeight) {
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(qMax(1, pixelHeight));
    return f;
}

void sunkenFrame(QPainter& p, const QRect& r) {
    p.setPen(kShadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(kLight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void raisedFrame(QPainter& p, const QRect& r) {
    p.setPen(kLight);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(kDarkShadow);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(kShadow);
    p.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
    p.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
}

void paintButton(QPainter& p, const ButtonItem& b) {
    p.fillRect(b.bounds, kFaceColor);
    raisedFrame(p, b.bounds);
    QRect inner = b.bounds.adjusted(4, 4, -4, -4);
    if (!b.glyph.isNull()) {
        const QSize g = b.glyph.size().boundedTo(inner.size());
        const QRect gr(inner.left(), inner.top() + (inner.height() - g.height()) / 2, g.width(), g.height());
        p.drawImage(gr, b.glyph);
        inner.setLeft(gr.right() + 4);
    }
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(b.fontSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(b.enabled ? b.fontColor.toQColor() : kShadow);
    p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, b.caption);
}

// A painted control draws itself in its own coordinates, clipped to its bounds.
void paintControl(QPainter& p, const PaintedControl& c) {
    if (!c.isVisible() || c.bounds().isEmpty()) return;
    p.save();
    p.translate(c.bounds().topLeft());
    p.setClipRect(QRect(QPoint(0, 0), c.bounds().size()));
    c.paint(p);
    p.restore();
}

}  // namespace

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

void paintScreen(QPainter& p, const ScreenModel& m) {
    p.fillRect(QRect(QPoint(0, 0), m.size), m.background.toQColor());

    if (m.image.visible && !m.image.picture.isNull()) {
        const QImage& img = m.image.picture;
        const QRect b = m.image.bounds;
        p.drawImage(QPoint(b.left() + (b.width() - img.width()) / 2, b.top() + (b.height() - img.height()) / 2), img);
    }
    if (m.whiteCard.visible) {
        p.fillRect(m.whiteCard.bounds, m.whiteCard.color.toQColor());
        p.setFont(arialBold(96));
        p.setPen(Qt::black);
        p.drawText(m.whiteCard.bounds, Qt::AlignCenter, m.whiteCard.caption);
    }
    if (m.instruction.visible) {
        p.fillRect(m.instruction.bounds, Qt::white);
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setBold(true);
        f.setPixelSize(19);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(m.instruction.bounds, Qt::AlignCenter | Qt::TextWordWrap, m.instruction.caption);
    }
    if (m.memoFrameVisible) sunkenFrame(p, m.memoFrame);
    if (m.memo.visible) {
        p.fillRect(m.memo.bounds, Qt::white);
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPixelSize(19);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(m.memo.bounds.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m.memo.caption);
    }
    // Drawn on the window itself: under every control that has a window of its own.
    for (const PaintedControl* c : m.windowDrawn()) paintControl(p, *c);
    for (const SpotItem& s : m.spots)
        if (s.visible) p.fillRect(s.bounds, s.color.toQColor());
    for (const DigitItem& d : m.digits) {
        if (!d.visible) continue;
        p.setFont(arialBold(d.fontHeight));
        p.setPen(d.fontColor.toQColor());
        p.drawText(d.bounds, Qt::AlignCenter, d.caption);
    }
    for (const FieldItem& f : m.fields) {
        if (f.label.visible) {
            p.setFont(arialBold(16));
            p.setPen(Qt::black);
            p.drawText(f.label.bounds, Qt::AlignVCenter | (f.labelCentred ? Qt::AlignHCenter : Qt::AlignLeft), f.label.caption);
        }
        if (f.editVisible) {
            p.fillRect(f.editBounds, Qt::white);
            sunkenFrame(p, f.editBounds);
            QFont ef(QStringLiteral("MS Sans Serif"));
            ef.setPixelSize(16);
            p.setFont(ef);
            p.setPen(Qt::black);
            p.drawText(f.editBounds.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, f.editText);
        }
    }
    for (const PaintedControl* c : m.windowed()) paintControl(p, *c);
    for (const ButtonItem& b : m.buttons)
        if (b.visible) paintButton(p, b);

    if (m.flash.visible) {
        const QRect r = m.flash.bounds;
        p.fillRect(r, kFaceColor);
        raisedFrame(p, r);
        const QRect box = r.adjusted(8, 8, -8, -8);
        sunkenFrame(p, box);
        p.setFont(m.flash.font.toQFont());
        p.setPen(m.flash.font.color.toQColor());
        p.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, m.flash.text);
    }
    // The demonstration hand lies above everything, the flash window included.
    m.sprite.paint(p);
}

QImage renderScreen(const ScreenModel& model) {
    QImage image(model.size, QImage::Format_RGB32);
    QPainter p(&image);
    paintScreen(p, model);
    return image;
}
