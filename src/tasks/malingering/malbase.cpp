/*
 * Draws the two cards of the effort check and judges a tap. The first card splits its rectangle
 * into four quarters, each showing one of characters 0..3 of the line; the second card lays
 * characters 5..9 into five die-spot cells that share one click handler. isRight looks for the
 * tapped digit among the first four characters.
 */
#include "malbase.h"

TQMalBase::TQMalBase(QObject* owner)
    : TQFrame(owner),
      cardOnePos_(new TPersRect(30, 15, 70, 85, this)),
      cardTwoPos_(new TPersRect(20, 5, 80, 95, this)),
      messagePos_(new TPersRect(0, 95, 100, 100, this)) {}

QString TQMalBase::lineProblem(const QString& property, const QString& line) const {
    // Only the length is checked; the digits and the separator are not, and other properties
    // always pass.
    if ((property == QLatin1String("Sequences") || property == QLatin1String("Example")) && line.size() < kLineLength)
        return QStringLiteral("the item \"%1\" is shorter than ten characters (four digits, a separator, five digits)").arg(line);
    return QString();
}

bool TQMalBase::isRight(const QString& line, int label) {
    const QString digit = cardTwoDigit(line, label);
    if (digit.isEmpty()) return false;
    // For "5074-74850", label 0 is '7', first found at index 2, so it is right; label 2 is '8',
    // first found at index 7, so it is wrong.
    const qsizetype first = line.indexOf(digit);
    return first >= 0 && first < 4;
}

void TQMalBase::ShowCardOne(const QString& line) {
    const PercentRect c = cardOnePos_->rect();
    host()->SetWhiteCard(c, cardOneColor_);
    // Midpoints use integer division, so an odd span puts its extra unit in the right or lower
    // half.
    const int xm = (c.Left + c.Right) / 2, ym = (c.Top + c.Bottom) / 2;
    const PercentRect quarters[4] = {{c.Left, c.Top, xm, ym}, {xm, c.Top, c.Right, ym}, {c.Left, ym, xm, c.Bottom}, {xm, ym, c.Right, c.Bottom}};
    for (int i = 0; i < 4; ++i) host()->ShowDigit(i, line.mid(i, 1), quarters[i], Handler(), colors::WindowText);
    // The message takes id 4, after the four digits' ids 0..3.
    if (!messageOne_.isEmpty()) host()->ShowDigit(4, messageOne_, messagePos_->rect(), Handler(), colors::WindowText);
}

void TQMalBase::ShowCardTwo(const QString& line, Handler onClick) {
    const PercentRect c = cardTwoPos_->rect();
    host()->SetWhiteCard(c, cardTwoColor_);
    // For a card from Left 20, Top 5 to Right 80, Bottom 95: xa 40, xb 60, ya 35, yb 65, so the
    // centre cell is 40..60 by 35..65 and gaps lie between the cells.
    const int xa = (2 * c.Left + c.Right) / 3, xb = (c.Left + 2 * c.Right) / 3;
    const int ya = (2 * c.Top + c.Bottom) / 3, yb = (c.Top + 2 * c.Bottom) / 3;
    // The five spots of a die: top left, top right, centre, bottom left, bottom right.
    const PercentRect cells[5] = {{c.Left, c.Top, xa, ya}, {xb, c.Top, c.Right, ya}, {xa, ya, xb, yb}, {c.Left, yb, xa, c.Bottom}, {xb, yb, c.Right, c.Bottom}};
    // The cells take ids 0..4 in die order and all five share the same onClick.
    for (int i = 0; i < 5; ++i) host()->ShowDigit(i, cardTwoDigit(line, i), cells[i], onClick, colors::WindowText);
    // The message takes id 5, after the five digits.
    if (!messageTwo_.isEmpty()) host()->ShowDigit(5, messageTwo_, messagePos_->rect(), Handler(), colors::WindowText);
}
