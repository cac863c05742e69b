#include "screencheck.h"

#include "window/screenpainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QMetaProperty>
#include <algorithm>

namespace legibility {

bool isLargeText(const QFont& font) {
    const int px = font.pixelSize();
    return px >= 24 || (font.bold() && px * 3 >= 56);
}

const char* kindName(Finding::Kind kind) {
    switch (kind) {
    case Finding::Text: return "text";
    case Finding::Shape: return "shape";
    case Finding::Clipped: return "clipped";
    case Finding::Overlap: return "overlap";
    case Finding::Blank: return "one colour";
    }
    return "?";
}

namespace {

using Histogram = QHash<QRgb, int>;

// The colours of the pixels of `image` inside `area`, leaving out those inside `hole`;
// with `stride` 2 every other pixel of every other line (enough to find the colour most
// of a large area has).
Histogram histogram(const QImage& image, QRect area, QRect hole = QRect(), int stride = 1) {
    Histogram h;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); y += stride) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); x += stride)
            if (hole.isNull() || !hole.contains(x, y)) ++h[line[x] | 0xff000000];
    }
    return h;
}

bool allOneColour(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

QRgb mostCommon(const Histogram& h) {
    QRgb best = 0;
    int count = -1;
    for (auto it = h.begin(); it != h.end(); ++it)
        if (it.value() > count || (it.value() == count && it.key() < best)) best = it.key(), count = it.value();
    return best;
}

QString colourName(QColor c) { return c.name(); }

// What surrounds `r`: the most common colour of a band three pixels wide around it.
QColor surroundOf(const QImage& image, const QRect& r, QColor fallback) {
    const Histogram ring = histogram(image, r.adjusted(-3, -3, 3, 3), r);
    return ring.isEmpty() ? fallback : QColor(mostCommon(ring));
}

// A shape is seen by the colours that cover a fair part of it, half a percent or more (its
// fill, or an outline or bevel all round): the best contrast any of them makes with what surrounds it.
Finding shapeFinding(const QImage& image, const QString& control, const QRect& r, QColor fallback) {
    Finding f{control, Finding::Shape};
    const QColor around = surroundOf(image, r, fallback);
    const Histogram inside = histogram(image, r);
    int area = 0;
    for (int n : inside) area += n;
    const int least = std::max(4, area / 200);
    QColor best = around;
    for (auto it = inside.begin(); it != inside.end(); ++it) {
        if (it.value() < least) continue;
        const double ratio = contrastRatio(QColor(it.key()), around);
        if (ratio > f.ratio) f.ratio = ratio, best = QColor(it.key());
    }
    f.ok = f.ratio >= kShapeContrast;
    f.note = QStringLiteral("%1 on %2").arg(colourName(best), colourName(around));
    return f;
}

struct Placed {
    QString control;
    QRect bounds;
};

// The controls on screen and where they lie, for the overlap check.
std::vector<Placed> placedControls(const ScreenModel& m) {
    std::vector<Placed> placed;
    auto add = [&placed](bool visible, const QString& name, const QRect& r) {
        if (visible && !r.isEmpty()) placed.push_back({name, r});
    };
    add(m.instruction.visible, QStringLiteral("Memo1"), m.instruction.bounds);
    add(m.memo.visible, QStringLiteral("Memo2"), m.memoFrameVisible ? m.memoFrame : m.memo.bounds);
    for (int i = 0; i < ScreenModel::kButtons; ++i) add(m.buttons[i].visible, QStringLiteral("Button%1").arg(i + 1), m.buttons[i].bounds);
    for (int i = 0; i < ScreenModel::kDigits; ++i) add(m.digits[i].visible, QStringLiteral("DigitMemo%1").arg(i), m.digits[i].bounds);
    for (int i = 0; i < ScreenModel::kFields; ++i) {
        add(m.fields[i].label.visible, QStringLiteral("FieldLabel%1").arg(i + 1), m.fields[i].label.bounds);
        add(m.fields[i].editVisible, QStringLiteral("Edit%1").arg(i + 1), m.fields[i].editBounds);
    }
    for (int i = 0; i < ScreenModel::kSpots; ++i) add(m.spots[i].visible, QStringLiteral("Spot%1").arg(i + 1), m.spots[i].bounds);
    add(m.whiteCard.visible, QStringLiteral("WhiteCard"), m.whiteCard.bounds);
    if (m.image.visible && !m.image.picture.isNull()) {
        const QImage& img = m.image.picture;
        const QRect b = m.image.bounds;
        add(true, QStringLiteral("ImageHolder"),
            QRect(QPoint(b.left() + (b.width() - img.width()) / 2, b.top() + (b.height() - img.height()) / 2), img.size()));
    }
    for (const PaintedControl* c : m.paintedControls()) add(c->isVisible(), c->objectName(), c->bounds());
    add(m.flash.visible, QStringLiteral("Flash"), flashRect(m));
    return placed;
}

// Overlaps the window's own design makes, and why. The flash window is a window of its own,
// centred over the test window; the circle-linking board covers the whole window, its
// circles where nothing else is placed; a digit is written on the white card laid at the same
// place; the number-memory demonstration lays its card while its caption still shows, and
// its first digit takes the caption away.
QString overlapIntended(const QString& a, const QString& b) {
    auto either = [&](const QString& name) { return a == name || b == name; };
    if (either(QStringLiteral("Flash"))) return QStringLiteral("the flash window is centred over the test window");
    if (either(QStringLiteral("TrailControl"))) return QStringLiteral("the circle-linking board covers the window");
    if (either(QStringLiteral("WhiteCard")) && (a.startsWith(QLatin1String("DigitMemo")) || b.startsWith(QLatin1String("DigitMemo"))))
        return QStringLiteral("the digit is written on the white card");
    if (either(QStringLiteral("WhiteCard")) && either(QStringLiteral("Memo1")))
        return QStringLiteral("the card is laid while the caption shows; the first digit hides the caption");
    return QString();
}

}  // namespace

std::vector<Finding> inspectScreen(const ScreenModel& m) {
    std::vector<Finding> findings;
    const QImage image = renderScreen(m, false);
    const QColor window = m.background.toQColor();

    if (allOneColour(image))
        findings.push_back({QStringLiteral("window"), Finding::Blank, 1.0, false, QStringLiteral("all %1").arg(colourName(window))});

    // The flash window is a window of its own over the test window: what it covers for the
    // moment it shows is measured on the screens before and after it.
    const QRect flash = m.flash.visible ? flashRect(m) : QRect();
    auto underFlash = [&flash](const QRect& r) { return !flash.isNull() && flash.intersects(r); };

    for (const ScreenText& t : screenTexts(m)) {
        if (t.control != QLatin1String("Flash") && underFlash(t.box)) continue;
        const QRect laid = QFontMetrics(t.font).boundingRect(t.box, t.flags, t.text);
        if (!t.box.adjusted(-1, -1, 1, 1).contains(laid))
            findings.push_back({t.control, Finding::Clipped, 0, false,
                                QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
                                    .arg(t.text.left(40).replace(QLatin1Char('\n'), QLatin1Char(' ')))
                                    .arg(laid.width())
                                    .arg(laid.height())
                                    .arg(t.box.width())
                                    .arg(t.box.height())});
        const QRect seen = laid & t.box & image.rect();
        const QColor under = seen.isEmpty() ? window : QColor(mostCommon(histogram(image, seen, QRect(), 2)));
        Finding f{t.control, Finding::Text, contrastRatio(t.color, under)};
        const bool large = isLargeText(t.font);
        QString outlined;
        if (t.outline.isValid() && contrastRatio(t.outline, under) > f.ratio) {
            // Letters whose colour is the stimulus are read by their outline.
            f.ratio = contrastRatio(t.outline, under);
            outlined = QStringLiteral(" outlined %1").arg(colourName(t.outline));
        }
        f.ok = f.ratio >= (large ? kLargeTextContrast : kTextContrast);
        f.note = QStringLiteral("%1%2 on %3, %4 px%5")
                     .arg(colourName(t.color), outlined, colourName(under))
                     .arg(t.font.pixelSize())
                     .arg(large ? QStringLiteral(" (large)") : QString());
        findings.push_back(f);
    }

    if (m.clock.isVisible() && !m.clock.caption().isEmpty()) {
        // The clock writes its caption itself, beside the dial, within its own bounds.
        const double scale = textScale(m.size);
        const QRect caption = m.clock.captionRect(scale).translated(m.clock.bounds().topLeft());
        const QFont font = m.clock.captionFont(scale).toQFont();
        if (!m.clock.bounds().adjusted(-1, -1, 1, 1).contains(caption))
            findings.push_back({QStringLiteral("Clock caption"), Finding::Clipped, 0, false,
                                QStringLiteral("\"%1\" at %2,%3 %4x%5 outside the clock").arg(m.clock.caption()).arg(caption.x()).arg(caption.y())
                                    .arg(caption.width()).arg(caption.height())});
        const QRect seen = caption & m.clock.bounds() & image.rect();
        const QColor under = seen.isEmpty() ? window : QColor(mostCommon(histogram(image, seen)));
        Finding f{QStringLiteral("Clock caption"), Finding::Text, contrastRatio(Qt::black, under)};
        f.ok = f.ratio >= (isLargeText(font) ? kLargeTextContrast : kTextContrast);
        f.note = QStringLiteral("#000000 on %1, %2 px").arg(colourName(under)).arg(font.pixelSize());
        findings.push_back(f);
    }

    // Shapes a subject must find or tell apart.
    auto shape = [&](const QString& control, const QRect& r) {
        if (!underFlash(r)) findings.push_back(shapeFinding(image, control, r, window));
    };
    for (int i = 0; i < ScreenModel::kButtons; ++i)
        if (m.buttons[i].visible) shape(QStringLiteral("Button%1").arg(i + 1), m.buttons[i].bounds);
    for (int i = 0; i < ScreenModel::kSpots; ++i)
        if (m.spots[i].visible) shape(QStringLiteral("Spot%1").arg(i + 1), m.spots[i].bounds);
    for (int i = 0; i < ScreenModel::kFields; ++i)
        if (m.fields[i].editVisible) shape(QStringLiteral("Edit%1").arg(i + 1), m.fields[i].editBounds);
    // The white card, like the instruction and the memo, is the ground of its text: the
    // character on it is checked, its edge carries nothing.
    for (const PaintedControl* c : m.paintedControls()) {
        if (!c->isVisible() || c->bounds().isEmpty()) continue;
        if (c == &m.trail) {
            // The board is the whole window: its circles are what a subject looks for, and
            // the links drawn between them.
            const TTrail& trail = m.trail;
            for (int i = 0; i < trail.circleCount(); ++i) {
                const QPoint centre = QPoint(trail.CircleX(i), trail.CircleY(i)) + trail.bounds().topLeft();
                const int r = trail.radius();
                shape(QStringLiteral("TrailControl circle %1").arg(i + 1),
                                                QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
            }
            if (trail.linkedCount() > 1) {
                Finding f{QStringLiteral("TrailControl links"), Finding::Shape, contrastRatio(colors::Red.toQColor(), window)};
                f.ok = f.ratio >= kShapeContrast;
                f.note = QStringLiteral("%1 on %2").arg(colourName(colors::Red.toQColor()), colourName(window));
                findings.push_back(f);
            }
            continue;
        }
        shape(c->objectName(), c->bounds());
    }
    if (m.image.visible && !m.image.picture.isNull()) {
        // A picture carries its own content: what it shows against its own ground. Its
        // colours are taken in steps of 32 per channel, so that the shades a compressed
        // picture spreads its lettering over count together.
        QImage picture = m.image.picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) line[x] = (line[x] & 0xffe0e0e0) | 0x00101010;
        }
        const Histogram h = histogram(picture, picture.rect(), QRect(), 2);
        const QColor ground(mostCommon(h));
        Finding f{QStringLiteral("ImageHolder"), Finding::Shape};
        int area = 0;
        for (int n : h) area += n;
        for (auto it = h.begin(); it != h.end(); ++it)
            if (it.value() >= std::max(4, area / 200)) f.ratio = std::max(f.ratio, contrastRatio(QColor(it.key()), ground));
        f.ok = f.ratio >= kShapeContrast;
        f.note = QStringLiteral("picture content on its ground %1").arg(colourName(ground));
        findings.push_back(f);
    }

    const std::vector<Placed> placed = placedControls(m);
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const QRect both = placed[i].bounds & placed[j].bounds;
            if (both.isEmpty()) continue;
            const QString why = overlapIntended(placed[i].control, placed[j].control);
            findings.push_back({placed[i].control + QStringLiteral(" / ") + placed[j].control, Finding::Overlap, 0, !why.isEmpty(),
                                why.isEmpty() ? QStringLiteral("%1x%2 pixels in common").arg(both.width()).arg(both.height()) : why});
        }
    return findings;
}

QString screenSignature(const ScreenModel& m) {
    QStringList parts{m.background.toQColor().name()};
    for (const ScreenText& t : screenTexts(m))
        parts << QStringLiteral("%1@%2,%3,%4,%5:%6:%7")
                     .arg(t.control)
                     .arg(t.box.x())
                     .arg(t.box.y())
                     .arg(t.box.width())
                     .arg(t.box.height())
                     .arg(t.color.name(), t.text);
    for (int i = 0; i < ScreenModel::kButtons; ++i)
        if (m.buttons[i].visible) parts << QStringLiteral("B%1%2").arg(i).arg(m.buttons[i].enabled);
    for (int i = 0; i < ScreenModel::kSpots; ++i)
        if (m.spots[i].visible) parts << QStringLiteral("S%1%2").arg(i).arg(m.spots[i].color.toQColor().name());
    if (m.whiteCard.visible) parts << QStringLiteral("W%1").arg(m.whiteCard.color.toQColor().name());
    if (m.image.visible) parts << QStringLiteral("I%1").arg(m.image.picture.cacheKey());
    for (const PaintedControl* c : m.paintedControls()) {
        if (!c->isVisible()) continue;
        QString part = QStringLiteral("%1@%2,%3,%4,%5").arg(c->objectName()).arg(c->left()).arg(c->top()).arg(c->width()).arg(c->height());
        for (const char* name : {"Color", "Border", "Light", "Caption", "Max"}) {
            const QVariant v = c->property(name);
            if (v.metaType() == QMetaType::fromType<Color>()) part += QLatin1Char(':') + v.value<Color>().toQColor().name();
            else if (v.isValid()) part += QLatin1Char(':') + v.toString();
        }
        parts << part;
    }
    return parts.join(QLatin1Char('|'));
}

}  // namespace legibility
