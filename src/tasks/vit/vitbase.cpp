#include "vitbase.h"

namespace {

struct Colour {
    const char* name;
    Color value;
};
constexpr Colour kTable[TQVITbase::kColours] = {
    {"red", colors::Red}, {"yellow", colors::Yellow}, {"green", colors::Green}, {"blue", colors::Blue}};

// The word is always drawn here, whatever WordPos says.
constexpr PercentRect kWordRect{10, 30, 90, 50};

// The table index a part of an item line names; the last table entry found in it wins.
int colourIn(const QString& part) {
    int index = 0;
    for (int i = 0; i < TQVITbase::kColours; ++i)
        if (part.contains(QLatin1String(kTable[i].name))) index = i;
    return index;
}

}  // namespace

TQVITbase::TQVITbase(QObject* owner)
    : TQFrame(owner), buttonsPos_(new TPersRect(20, 60, 80, 70, this)), wordPos_(new TPersRect(20, 20, 80, 40, this)) {}

QString TQVITbase::colourName(int index) { return QLatin1String(kTable[index].name); }

Color TQVITbase::colourValue(int index) { return kTable[index].value; }

TQVITbase::Item TQVITbase::parseItem(const QString& line) {
    // The ink is named up to and including the first "-", the word after it.
    const qsizetype dash = line.indexOf(QLatin1Char('-'));
    return {colourIn(line.left(dash + 1)), colourIn(line.mid(dash + 1))};
}

void TQVITbase::ShowWord(const QString& line) {
    current_ = parseItem(line);
    host()->ShowDigit(0, colourName(current_.word), kWordRect, Handler(), colourValue(current_.ink));
}

PercentRect TQVITbase::buttonRect(int index) const {
    const PercentRect& r = buttonsPos_->rect();
    const int c = 4 * kColours - 1, i4 = 4 * index;
    return {((c - i4) * r.Left + i4 * r.Right) / c, r.Top, ((c - i4 - 3) * r.Left + (i4 + 3) * r.Right) / c, r.Bottom};
}

QPoint TQVITbase::buttonPoint(int index) const {
    const PercentRect& r = buttonsPos_->rect();
    const int n4 = 4 * kColours, a4 = 4 * index;
    return QPoint(((n4 - a4 - 2) * r.Left + (a4 + 1) * r.Right) / (n4 - 1), (r.Top + r.Bottom) / 2);
}

void TQVITbase::ShowButtons(Handler onClick) {
    for (int i = 0; i < kColours; ++i) host()->SetButton(i, colourName(i), buttonRect(i), onClick, -1, colors::Black);
}
