/*
 * Holds what the choice reaction time steps share: the constructor places four targets and a base
 * as rectangles parented to the step. The static parsers turn a trial line into a target number
 * and a fore-period. ShowTargets and ShowBase pass the rectangles and colours to the host.
 */
#include "choicertbase.h"

namespace {
constexpr int kDefaultForePeriodMs = 2000;
// At most this much of a line is read as its fore-period.
constexpr int kForePeriodChars = 100;
}

TQChoiceRTBase::TQChoiceRTBase(QObject* owner)
    : TQFrame(owner),
      targets_{new TPersRect(12, 30, 22, 45, this), new TPersRect(34, 20, 44, 35, this), new TPersRect(56, 20, 66, 35, this),
               new TPersRect(78, 30, 88, 45, this)},
      basePos_(new TPersRect(45, 80, 55, 95, this)) {}

std::optional<PropertyProblem> TQChoiceRTBase::checkProperty(const QString& name) const {
    if (name != QLatin1String("SequenceS")) return std::nullopt;
    // Only SequenceS is checked; the first blank or all-white-space line is reported, counted from
    // 1 in the message and from 0 in the index.
    for (int i = 0; i < sequenceS_.size(); ++i)
        if (sequenceS_[i].trimmed().isEmpty())
            return PropertyProblem{i, QStringLiteral("trial %1 is empty; each line gives a target 1 to 4 and a fore-period in ms").arg(i + 1)};
    return std::nullopt;
}

int TQChoiceRTBase::TargetOf(const QString& line) {
    // "3 1500" gives 3; a '0' or a letter gives a number outside 1..4, and an empty line gives 0.
    return line.isEmpty() ? 0 : line.at(0).unicode() - '0';
}

int TQChoiceRTBase::ForePeriodOf(const QString& line) {
    int i = 0;
    while (i < line.size() && line.at(i).unicode() > ' ') ++i;  // the target
    while (i < line.size() && line.at(i).unicode() <= ' ') ++i;  // the white space
    // Only the first 100 characters after the gap are read; a longer tail is cut there and parsed
    // as it stands.
    const QString rest = line.mid(i, kForePeriodChars);
    // Leading blanks, a sign and digits, and nothing after them.
    int j = 0;
    while (j < rest.size() && rest.at(j) == QLatin1Char(' ')) ++j;
    int k = j;
    if (k < rest.size() && (rest.at(k) == QLatin1Char('+') || rest.at(k) == QLatin1Char('-'))) ++k;
    const int digitsFrom = k;
    while (k < rest.size() && rest.at(k).isDigit() && rest.at(k).unicode() < 128) ++k;
    if (k == digitsFrom || k != rest.size()) return kDefaultForePeriodMs;
    bool ok = false;
    const int v = rest.mid(j).toInt(&ok);
    // A value too large for an int makes toInt fail and also gives the default; a negative value
    // such as "-500" is returned as it is.
    return ok ? v : kDefaultForePeriodMs;
}

void TQChoiceRTBase::ShowTargets() {
    host()->SetColorSpots(targets_[0]->rect(), targets_[1]->rect(), targets_[2]->rect(), targets_[3]->rect(), spotNormalColor_);
}

void TQChoiceRTBase::ShowBase(Handler onPress, Handler onRelease) {
    host()->SetPurpleSpot(basePos_->rect(), spotBaseColor_, std::move(onPress), std::move(onRelease));
}
