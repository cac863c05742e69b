#include "screenpainter.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QColor kFaceColor(240, 240, 240);
const QColor kShadow(160, 160, 160);
const QColor kDarkShadow(105, 105, 105);
const QColor kLight(255, 255, 255);
// The caption of a button that takes no press: greyed as a disabled button is, yet dark
// enough on the button's face to be read (the demonstrations show their answers on such
// buttons).
const QColor kDisabledText = kDarkShadow;

// The test window's text sizes are those of its 1024 by 768 design.
constexpr double kReferenceWidth = 1024, kReferenceHeight = 768;

int scaled(int pixels, double scale) { return qMax(1, int(pixels * scale + 0.5)); }

QFont face(const QString& name, int pixelHeight, bool bold) {
    QFont f(name);
    f.setBold(bold);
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

// ---- each control's text: one description, used to draw it and to check it ---------------

ScreenText instructionText(const ScreenModel& m, double s) {
    return {QStringLiteral("Memo1"), m.instruction.bounds, Qt::AlignCenter | Qt::TextWordWrap,
            face(QStringLiteral("MS Sans Serif"), scaled(19, s), true), Qt::black, m.instruction.caption};
}

ScreenText memoText(const ScreenModel& m, double s) {
    return {QStringLiteral("Memo2"), m.memo.bounds.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            face(QStringLiteral("MS Sans Serif"), scaled(19, s), false), Qt::black, m.memo.caption};
}

QRect glyphRect(const ButtonItem& b) {
    const QRect inner = b.bounds.adjusted(4, 4, -4, -4);
    const QSize g = b.glyph.size().boundedTo(inner.size());
    return QRect(inner.left(), inner.top() + (inner.height() - g.height()) / 2, g.width(), g.height());
}

ScreenText buttonText(const ButtonItem& b, int index, double s) {
    QRect inner = b.bounds.adjusted(4, 4, -4, -4);
    if (!b.glyph.isNull()) inner.setLeft(glyphRect(b).right() + 4);
    // The size is in points of a 96-dpi screen.
    const int pixels = (b.fontSize * 96 + 36) / 72;
    return {QStringLiteral("Button%1").arg(index + 1), inner, Qt::AlignCenter | Qt::TextWordWrap,
            face(QStringLiteral("MS Sans Serif"), scaled(pixels, s), true), b.enabled ? b.fontColor.toQColor() : kDisabledText,
            b.caption};
}

// An edge for a shape or letters of `colour` where the window's colour swallows it: dark on
// a light window, light on a dark one; invalid where the colour stands out by itself.
QColor edgeIfUnseen(QColor colour, QColor window) {
    if (contrastRatio(colour, window) >= kShapeContrast) return QColor();
    return contrastRatio(kDarkShadow, window) >= kShapeContrast ? kDarkShadow : kLight;
}

// A digit's size already follows its box (two thirds of its height). Its colour can be the
// stimulus itself (the word interference test's ink): letters the window swallows get an
// outline, and keep their colour.
ScreenText digitText(const DigitItem& d, int index, QColor window) {
    ScreenText t{QStringLiteral("DigitMemo%1").arg(index), d.bounds, Qt::AlignCenter, face(QStringLiteral("Arial"), d.fontHeight, true),
                 d.fontColor.toQColor(), d.caption};
    t.outline = edgeIfUnseen(t.color, window);
    return t;
}

ScreenText fieldLabelText(const FieldItem& f, int index, double s) {
    return {QStringLiteral("FieldLabel%1").arg(index + 1), f.label.bounds,
            int(Qt::AlignVCenter | (f.labelCentred ? Qt::AlignHCenter : Qt::AlignLeft)), face(QStringLiteral("Arial"), scaled(16, s), true),
            Qt::black, f.label.caption};
}

ScreenText editText(const FieldItem& f, int index, double s) {
    return {QStringLiteral("Edit%1").arg(index + 1), f.editBounds.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
            face(QStringLiteral("MS Sans Serif"), scaled(16, s), false), Qt::black, f.editText};
}

ScreenText whiteCardText(const ScreenModel& m, double s) {
    return {QStringLiteral("WhiteCard"), m.whiteCard.bounds, Qt::AlignCenter, face(QStringLiteral("Arial"), scaled(96, s), true),
            Qt::black, m.whiteCard.caption};
}

ScreenText flashText(const ScreenModel& m, double s) {
    QFont f = m.flash.font.toQFont();
    f.setPixelSize(scaled(m.flash.font.pixelHeight(), s));
    return {QStringLiteral("Flash"), flashRect(m).adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, f,
            m.flash.font.color.toQColor(), m.flash.text};
}

void drawText(QPainter& p, const ScreenText& t) {
    if (t.outline.isValid()) {
        // One line, laid out as drawText lays it: the outline goes under the letters.
        const QFontMetrics fm(t.font);
        const QRect laid = fm.boundingRect(t.box, t.flags, t.text);
        QPainterPath path;
        path.addText(QPointF(laid.left(), laid.top() + fm.ascent()), t.font, t.text);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.strokePath(path, QPen(t.outline, std::max(2.0, t.font.pixelSize() / 24.0)));
        p.restore();
    }
    p.setFont(t.font);
    p.setPen(t.color);
    p.drawText(t.box, t.flags, t.text);
}

// A button without its caption.
void paintButtonFace(QPainter& p, const ButtonItem& b) {
    p.fillRect(b.bounds, kFaceColor);
    raisedFrame(p, b.bounds);
    if (!b.glyph.isNull()) p.drawImage(glyphRect(b), b.glyph);
}

// A round spot whose colour the window's own colour swallows (a white or lime target on the
// button-face window) gets a thin rim, dark on a light window and light on a dark one, so
// that a subject sees where it is; its colour stays the battery's.
void drawRim(QPainter& p, const TTappingSpot& spot, QColor rim) {
    const QRect disc = spot.discRect().translated(spot.bounds().topLeft());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rim, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(disc).adjusted(1, 1, -1, -1));
    p.restore();
}

// A painted control draws itself in its own coordinates, clipped to its bounds.
void paintControl(QPainter& p, const PaintedControl& c, double s) {
    if (!c.isVisible() || c.bounds().isEmpty()) return;
    p.save();
    p.translate(c.bounds().topLeft());
    p.setClipRect(QRect(QPoint(0, 0), c.bounds().size()));
    c.paintScaled(p, s);
    p.restore();
}

// Qt draws letters from a cache of glyph images up to this size, and larger ones as outlines.
constexpr int kOutlinedLetters = 64;
// Enough for the digits and captions of a few screens; beyond it the images are made afresh.
constexpr int kMostTextImages = 64;

// What an item shows, written out value by value: two items that write the same bytes draw
// the same pixels.
class Look {
public:
    const QByteArray& bytes() const { return bytes_; }
    // Empties it for the next item, keeping its room.
    void clear() { bytes_.resize(0); }
    Look& operator<<(qint64 v) {
        bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Look& operator<<(int v) { return *this << qint64(v); }
    Look& operator<<(bool v) { return *this << qint64(v); }
    Look& operator<<(double v) {
        bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Look& operator<<(const QString& s) {
        *this << qint64(s.size());
        bytes_.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
        return *this;
    }
    Look& operator<<(QRect r) { return *this << r.x() << r.y() << r.width() << r.height(); }
    Look& operator<<(QPoint pt) { return *this << pt.x() << pt.y(); }
    Look& operator<<(QColor c) { return *this << c.isValid() << qint64(c.rgba()); }
    Look& operator<<(const QFont& f) {
        return *this << f.family() << f.pixelSize() << f.weight() << int(f.style()) << f.underline() << f.strikeOut();
    }
    // An image's cache key changes whenever its pixels do.
    Look& operator<<(const QImage& image) { return *this << image.cacheKey(); }
    Look& operator<<(const ScreenText& t) { return *this << t.box << t.flags << t.font << t.color << t.text << t.outline; }

private:
    QByteArray bytes_;
};

// Where a text's pixels can fall: its box, and wherever the laid-out lines reach beyond it,
// with room for the glyphs' overhang and the outline.
QRect textExtent(const ScreenText& t) {
    const QRect laid = QFontMetrics(t.font).boundingRect(t.box, t.flags, t.text);
    const int overhang = std::max(2, t.font.pixelSize() / 4);
    return t.box.united(laid.adjusted(-overhang, -overhang, overhang, overhang));
}

// Every item the window draws, bottom to top, always the same items in the same order (a
// hidden one included), so that an item is known by its place in the walk. For each one
// `visit(shown, look, extent, paint)` is called: `look(Look&)` writes what it shows,
// `extent()` gives every pixel it may touch, `paint(QPainter&)` draws it, its texts through
// `write(QPainter&, const ScreenText&)`.
template <class Write, class Visit>
void visitItems(const ScreenModel& m, bool withHand, Write&& write, Visit&& visit) {
    const double s = textScale(m.size);
    const QColor window = m.background.toQColor();
    const QRect screen(QPoint(0, 0), m.size);
    auto fillText = [&visit, &write](bool shown, const QRect& fill, QColor fillColor, auto makeText) {
        visit(
            shown, [&](Look& l) { l << fill << fillColor << makeText(); }, [&] { return fill.united(textExtent(makeText())); },
            [&](QPainter& p) {
                p.fillRect(fill, fillColor);
                write(p, makeText());
            });
    };
    auto control = [&visit, s](const PaintedControl& c) {
        // What a control shows inside its bounds it reports itself, through its changed signal.
        visit(
            c.isVisible() && !c.bounds().isEmpty(), [&](Look& l) { l << c.bounds() << s; }, [&] { return c.bounds(); },
            [&](QPainter& p) { paintControl(p, c, s); });
    };

    visit(
        true, [&](Look& l) { l << screen << window; }, [&] { return screen; },
        [&](QPainter& p) { p.fillRect(screen, window); });

    const QImage& img = m.image.picture;
    const QRect imageRect(QPoint(m.image.bounds.left() + (m.image.bounds.width() - img.width()) / 2,
                                 m.image.bounds.top() + (m.image.bounds.height() - img.height()) / 2),
                          img.size());
    visit(
        m.image.visible && !img.isNull(), [&](Look& l) { l << imageRect << img; }, [&] { return imageRect; },
        [&](QPainter& p) { p.drawImage(imageRect.topLeft(), img); });
    fillText(m.whiteCard.visible, m.whiteCard.bounds, m.whiteCard.color.toQColor(), [&] { return whiteCardText(m, s); });
    fillText(m.instruction.visible, m.instruction.bounds, Qt::white, [&] { return instructionText(m, s); });
    visit(
        m.memoFrameVisible, [&](Look& l) { l << m.memoFrame; }, [&] { return m.memoFrame; },
        [&](QPainter& p) { sunkenFrame(p, m.memoFrame); });
    fillText(m.memo.visible, m.memo.bounds, Qt::white, [&] { return memoText(m, s); });
    // Drawn on the window itself: under every control that has a window of its own.
    for (const PaintedControl* c : m.windowDrawn()) control(*c);
    for (const SpotItem& spot : m.spots)
        visit(
            spot.visible, [&](Look& l) { l << spot.bounds << spot.color.toQColor(); }, [&] { return spot.bounds; },
            [&](QPainter& p) { p.fillRect(spot.bounds, spot.color.toQColor()); });
    for (int i = 0; i < ScreenModel::kDigits; ++i) {
        auto text = [&] { return digitText(m.digits[i], i, window); };
        visit(
            m.digits[i].visible, [&](Look& l) { l << text(); }, [&] { return textExtent(text()); },
            [&](QPainter& p) { write(p, text()); });
    }
    for (int i = 0; i < ScreenModel::kFields; ++i) {
        const FieldItem& f = m.fields[i];
        auto label = [&] { return fieldLabelText(f, i, s); };
        visit(
            f.label.visible, [&](Look& l) { l << label(); }, [&] { return textExtent(label()); },
            [&](QPainter& p) { write(p, label()); });
        auto edit = [&] { return editText(f, i, s); };
        visit(
            f.editVisible, [&](Look& l) { l << f.editBounds << edit(); }, [&] { return f.editBounds.united(textExtent(edit())); },
            [&](QPainter& p) {
                p.fillRect(f.editBounds, Qt::white);
                sunkenFrame(p, f.editBounds);
                write(p, edit());
            });
    }
    for (const PaintedControl* c : m.windowed()) control(*c);
    for (const TTappingSpot* spot : {&m.redSpot, &m.greenSpot, &m.yellowSpot, &m.blueSpot, &m.purpleSpot}) {
        const bool placed = spot->isVisible() && !spot->bounds().isEmpty();
        const QColor rim = placed ? edgeIfUnseen(spot->color().toQColor(), window) : QColor();
        visit(
            placed && rim.isValid(),
            [&](Look& l) { l << spot->bounds() << spot->discRect() << rim; }, [&] { return spot->bounds(); },
            [&](QPainter& p) { drawRim(p, *spot, rim); });
    }
    for (int i = 0; i < ScreenModel::kButtons; ++i) {
        const ButtonItem& b = m.buttons[i];
        auto text = [&] { return buttonText(b, i, s); };
        visit(
            b.visible, [&](Look& l) { l << b.bounds << b.glyph << text(); }, [&] { return b.bounds.united(textExtent(text())); },
            [&](QPainter& p) {
                paintButtonFace(p, b);
                write(p, text());
            });
    }
    const QRect flash = flashRect(m);
    visit(
        m.flash.visible, [&](Look& l) { l << flash << flashText(m, s); }, [&] { return flash.united(textExtent(flashText(m, s))); },
        [&](QPainter& p) {
            p.fillRect(flash, kFaceColor);
            raisedFrame(p, flash);
            sunkenFrame(p, flash.adjusted(8, 8, -8, -8));
            write(p, flashText(m, s));
        });
    // The demonstration hand lies above everything, the flash window included.
    const TSprite& hand = m.sprite;
    visit(
        withHand && hand.IsShown(), [&](Look& l) { l << hand.area() << hand.imageIndex() << hand.images().value(hand.imageIndex()); },
        [&] { return hand.area().united(QRect(hand.position(), hand.images().value(hand.imageIndex()).size())); },
        [&](QPainter& p) { hand.paint(p); });
}

}  // namespace

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

double relativeLuminance(QColor c) {
    // Every drawing of the screen asks for a few dozen of these: the linear value of each of
    // the 256 channel values is worked out once.
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int v = 0; v < 256; ++v) {
            const double s = v / 255.0;
            table[v] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return 0.2126 * linear[c.red()] + 0.7152 * linear[c.green()] + 0.0722 * linear[c.blue()];
}

double contrastRatio(QColor a, QColor b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double textScale(QSize window) {
    if (window.isEmpty()) return 1.0;
    return std::min(window.width() / kReferenceWidth, window.height() / kReferenceHeight);
}

QRect flashRect(const ScreenModel& m) {
    const double s = textScale(m.size);
    const QSize size(scaled(m.flash.bounds.width(), s), scaled(m.flash.bounds.height(), s));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(m.flash.bounds.center());
    return r;
}

std::vector<ScreenText> screenTexts(const ScreenModel& m) {
    const double s = textScale(m.size);
    std::vector<ScreenText> texts;
    auto add = [&texts](bool visible, ScreenText t) {
        if (visible && !t.text.isEmpty()) texts.push_back(std::move(t));
    };
    add(m.whiteCard.visible, whiteCardText(m, s));
    add(m.instruction.visible, instructionText(m, s));
    add(m.memo.visible, memoText(m, s));
    for (int i = 0; i < ScreenModel::kDigits; ++i) add(m.digits[i].visible, digitText(m.digits[i], i, m.background.toQColor()));
    for (int i = 0; i < ScreenModel::kFields; ++i) {
        add(m.fields[i].label.visible, fieldLabelText(m.fields[i], i, s));
        add(m.fields[i].editVisible, editText(m.fields[i], i, s));
    }
    for (int i = 0; i < ScreenModel::kButtons; ++i) add(m.buttons[i].visible, buttonText(m.buttons[i], i, s));
    add(m.flash.visible, flashText(m, s));
    return texts;
}

void paintScreen(QPainter& p, const ScreenModel& m, bool withHand) {
    visitItems(m, withHand, drawText, [&p](bool shown, auto&&, auto&&, auto&& paint) {
        if (shown) paint(p);
    });
}

namespace {
// A text with its box at the origin: the same letters anywhere give the same image.
ScreenText atOrigin(ScreenText t) {
    t.box.moveTopLeft(QPoint(0, 0));
    return t;
}
QByteArray imageKey(const ScreenText& atOrigin, double pixelRatio) {
    Look key;
    key << atOrigin << pixelRatio;
    return key.bytes();
}
}  // namespace

void TextImages::draw(QPainter& p, const ScreenText& t) {
    // An outline's smoothed edge blends by other steps through an image: it is drawn
    // straight, so that its pixels stay those of the whole screen drawn.
    if (t.font.pixelSize() < kOutlinedLetters || t.outline.isValid()) {
        drawText(p, t);
        return;
    }
    const double pixelRatio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const ScreenText here = atOrigin(t);
    if (auto found = images_.constFind(imageKey(here, pixelRatio)); found != images_.constEnd()) {
        p.drawImage(t.box.topLeft() + found->offset, found->image);
        return;
    }
    // Drawn straight this once, no slower than ever; its image is made while the screen
    // waits, and, as a digit span shows one digit after another in the same look, so are the
    // other digits'.
    drawText(p, t);
    ahead_.emplace_back(here, pixelRatio);
    if (t.text.size() == 1 && t.text[0].isDigit())
        for (char d = '0'; d <= '9'; ++d)
            if (QLatin1Char(d) != t.text[0]) {
                ScreenText other = here;
                other.text = QString(QLatin1Char(d));
                ahead_.emplace_back(std::move(other), pixelRatio);
            }
}

bool TextImages::prepareNext() {
    if (ahead_.empty()) return false;
    const auto [text, pixelRatio] = ahead_.front();
    ahead_.pop_front();
    const QByteArray key = imageKey(text, pixelRatio);
    if (images_.contains(key)) return !ahead_.empty();
    if (images_.size() >= kMostTextImages) images_.clear();
    const QRect extent = textExtent(text);
    // As many pixels as the screen has there, so that the copy is not scaled.
    Prepared made{QImage(extent.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied), extent.topLeft()};
    made.image.setDevicePixelRatio(pixelRatio);
    made.image.fill(Qt::transparent);
    {
        QPainter p(&made.image);
        p.translate(-extent.topLeft());
        drawText(p, text);
    }
    images_.insert(key, std::move(made));
    return !ahead_.empty();
}

QRegion DrawnScreen::refresh(const ScreenModel& m) {
    QRegion changed;
    std::size_t i = 0;
    Look now;
    visitItems(m, true, drawText, [&](bool shown, auto&& look, auto&& extent, auto&&) {
        if (i == items_.size()) items_.emplace_back();
        Item& item = items_[i++];
        now.clear();
        now << shown;
        if (shown) look(now);
        if (now.bytes() == item.look) return;
        changed += item.extent;
        item.look = now.bytes();
        item.extent = shown ? extent() : QRect();
        changed += item.extent;
    });
    return changed;
}

void DrawnScreen::paint(QPainter& p, const ScreenModel& m, const QRegion& region) {
    std::size_t i = 0;
    auto write = [this](QPainter& painter, const ScreenText& t) { texts_.draw(painter, t); };
    visitItems(m, true, write, [&](bool shown, auto&&, auto&&, auto&& paint) {
        const QRect extent = i < items_.size() ? items_[i].extent : QRect();
        ++i;
        if (shown && region.intersects(extent)) paint(p);
    });
}

QImage renderScreen(const ScreenModel& model, bool withHand) {
    QImage image(model.size, QImage::Format_RGB32);
    QPainter p(&image);
    paintScreen(p, model, withHand);
    return image;
}
