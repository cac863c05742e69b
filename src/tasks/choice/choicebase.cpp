/*
 * Lays out word recognition items. `parseItem` splits a line into its stem and options, `ShowItem`
 * puts up the caption and one button per option, and `lineProblem` checks stored item lines.
 */
#include "choicebase.h"

#include "engine/buttonrow.h"
#include "engine/captiontemplate.h"

TQChoiceBase::TQChoiceBase(QObject* owner) : TQFrame(owner), buttonsArea_(new TPersRect(5, 70, 95, 80, this)) {}

TQChoiceBase::Item TQChoiceBase::parseItem(const QString& line) {
    // "cat;bread;glot" gives stem "cat" and options "bread" and "glot". A line without ";" gives
    // one part, so `first()` always exists and there are no options.
    const QStringList parts = line.split(QLatin1Char(';'));
    return {parts.first(), parts.mid(1)};
}

void TQChoiceBase::ShowItem(const QString& line, bool answering) {
    const Item item = parseItem(line);
    host()->SetInstruction(fillCaption(caption(), item.stem));
    // The option count is kept so a subclass can work out where button k sits in the area.
    optionCount_ = int(item.options.size());
    const Handler pressed = answering ? Handler(this, &TQChoiceBase::ButtonPressed) : Handler();
    for (int i = 0; i < optionCount_; ++i)
        host()->SetButton(i, item.options[i], buttonrow::spaced(buttonsArea_->rect(), optionCount_, i), pressed,
                          buttonFontSize_, colors::Black);
}

QString TQChoiceBase::lineProblem(const QString& property, const QString& line) const {
    // Only QuestionData and DemoQuestion are checked; lines of any other property pass. A line
    // with no ";" would show no buttons.
    if ((property == QLatin1String("QuestionData") || property == QLatin1String("DemoQuestion")) && !line.contains(QLatin1Char(';')))
        return QStringLiteral("the item \"%1\" has no options: each option follows a \";\"").arg(line);
    return QString();
}
