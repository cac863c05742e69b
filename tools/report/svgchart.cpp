/*
 * Builds standalone SVG bar and line charts as text. Each chart function sizes a Frame from its
 * largest value, has axes() open the svg element and draw the grid, the y tick labels and the
 * titles, then appends its own marks and closes the element itself. Frame maps a value to a y
 * coordinate inside a plot area fixed by the margin constants, and tickStep picks round spacings
 * for the y grid and for the line chart's x labels.
 */
#include "svgchart.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 640, kHeight = 300;
// Margins around the plot area, which is 560 wide and 208 high.
constexpr int kLeft = 64, kRight = 16, kTop = 34, kBottom = 58;
const char* kBar = "#4a78b5";
// The colour of the bar chosen by barChartSvg's `marked`; every other bar and the line use kBar.
const char* kMark = "#d9822b";

QString esc(const QString& s) { return s.toHtmlEscaped(); }

// Values within 1e-9 of a whole number print without decimals, so 3.0000000001 prints as "3"; any
// other value keeps four significant digits.
QString number(double v) {
    if (std::abs(v - std::round(v)) < 1e-9) return QString::number(qint64(std::llround(v)));
    return QString::number(v, 'g', 4);
}

struct Frame {
    double top = 1, step = 1;
    double plotW() const { return kWidth - kLeft - kRight; }
    double plotH() const { return kHeight - kTop - kBottom; }
    // Maps 0 to the plot's bottom edge (kTop + plotH) and `top` to kTop.
    double y(double v) const { return kTop + plotH() * (1.0 - v / top); }
};

// The highest value is raised to at least 1 (whole numbers) or 1e-9 so the tick step stays
// positive when the values are empty or all zero. The top always ends one step or more above the
// highest value. For a highest value of 37 the step is 10 and the top is 40; for exactly 40 the
// top becomes 50.
Frame frameFor(const QList<double>& values, bool wholeNumbers) {
    Frame f;
    const double highest = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    f.step = tickStep(std::max(highest, wholeNumbers ? 1.0 : 1e-9), 5, wholeNumbers);
    f.top = std::max(f.step, std::ceil(highest / f.step) * f.step);
    if (f.top <= highest) f.top += f.step;
    return f;
}

// The outline, the y ticks and the titles.
QString axes(const Chart& c, const Frame& f) {
    // The svg element is left open; each chart function closes it after adding its marks.
    QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                               "font-family=\"sans-serif\" font-size=\"12\" role=\"img\"><title>%3</title>\n")
                    .arg(kWidth)
                    .arg(kHeight)
                    .arg(esc(c.title));
    s += QStringLiteral("<text x=\"%1\" y=\"20\" text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\">%2</text>\n")
             .arg(kWidth / 2)
             .arg(esc(c.title));
    // The extra half step lets the last tick at `top` survive rounding in the repeated additions.
    for (double v = 0; v <= f.top + f.step / 2; v += f.step) {
        const double y = f.y(v);
        s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#ddd\"/><text x=\"%4\" y=\"%5\" text-anchor=\"end\">%6</text>\n")
                 .arg(kLeft)
                 .arg(y, 0, 'f', 1)
                 .arg(kWidth - kRight)
                 .arg(kLeft - 6)
                 .arg(y + 4, 0, 'f', 1)
                 .arg(number(v));
    }
    s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#444\"/><line x1=\"%1\" y1=\"%3\" x2=\"%4\" y2=\"%3\" stroke=\"#444\"/>\n")
             .arg(kLeft)
             .arg(kTop)
             .arg(kHeight - kBottom)
             .arg(kWidth - kRight);
    s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n")
             .arg(kLeft + (kWidth - kLeft - kRight) / 2)
             .arg(kHeight - 8)
             .arg(esc(c.xTitle));
    s += QStringLiteral("<text transform=\"translate(14 %1) rotate(-90)\" text-anchor=\"middle\">%2</text>\n")
             .arg(kTop + (kHeight - kTop - kBottom) / 2)
             .arg(esc(c.yTitle));
    return s;
}

}  // namespace

// Takes the first of 1, 2, 5 or 10 times the power of ten below top/ticks that reaches it. For top
// 37 and 5 ticks, rough is 7.4 and the step is 10. A whole-number step is rounded and kept at 1 or
// more.
double tickStep(double top, int ticks, bool wholeNumbers) {
    const double rough = top / std::max(1, ticks);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    return wholeNumbers ? std::max(1.0, std::round(step)) : step;
}

QString barChartSvg(const Chart& c, const QStringList& categories, const QList<double>& values, int marked) {
    const Frame f = frameFor(values, c.wholeNumbers);
    QString s = axes(c, f);
    const int n = int(values.size());
    // Each value gets an equal slot, and its bar fills the middle 80% of it.
    const double slot = f.plotW() / std::max(1, n);
    // About one category label fits in every 48 units; with 30 bars, every 3rd bar is labelled.
    const int labelEvery = std::max(1, int(std::ceil(n / (f.plotW() / 48.0))));
    for (int i = 0; i < n; ++i) {
        const double x = kLeft + slot * i, y = f.y(values[i]);
        s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"><title>%6: %7</title></rect>\n")
                 .arg(x + slot * 0.1, 0, 'f', 1)
                 .arg(y, 0, 'f', 1)
                 .arg(slot * 0.8, 0, 'f', 1)
                 .arg(kHeight - kBottom - y, 0, 'f', 1)
                 .arg(QLatin1String(i == marked ? kMark : kBar))
                 .arg(esc(categories.value(i)))
                 .arg(number(values[i]));
        // Value labels go above the bars only when there are few enough to fit, and zero bars get
        // none.
        if (n <= 16 && values[i] > 0)
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\">%3</text>\n")
                     .arg(x + slot / 2, 0, 'f', 1)
                     .arg(y - 3, 0, 'f', 1)
                     .arg(number(values[i]));
        if (i % labelEvery == 0)
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\">%3</text>\n")
                     .arg(x + slot / 2, 0, 'f', 1)
                     .arg(kHeight - kBottom + 15)
                     .arg(esc(categories.value(i)));
    }
    return s + QStringLiteral("</svg>\n");
}

QString lineChartSvg(const Chart& c, const QList<double>& values, int firstX) {
    const Frame f = frameFor(values, c.wholeNumbers);
    QString s = axes(c, f);
    const int n = int(values.size());
    // The first point sits on the left edge and the last on the right edge; a single point is
    // centred.
    auto x = [&](int i) { return kLeft + (n > 1 ? f.plotW() * i / (n - 1) : f.plotW() / 2); };
    QString points;
    for (int i = 0; i < n; ++i) points += QStringLiteral("%1,%2 ").arg(x(i), 0, 'f', 1).arg(f.y(values[i]), 0, 'f', 1);
    s += QStringLiteral("<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"1.5\" points=\"%2\"/>\n").arg(QLatin1String(kBar), points.trimmed());
    // Whole-number ticks along x: every tap (or every 2nd, 5th ...) by its number.
    const double step = tickStep(std::max(1, n - 1), 8, true);
    // With 50 values the step is 10, so taps 0, 10, 20, 30 and 40 are labelled as their index plus
    // firstX.
    for (double k = 0; k < n; k += step) {
        const int i = int(k);
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\">%3</text>\n")
                 .arg(x(i), 0, 'f', 1)
                 .arg(kHeight - kBottom + 15)
                 .arg(i + firstX);
    }
    return s + QStringLiteral("</svg>\n");
}
