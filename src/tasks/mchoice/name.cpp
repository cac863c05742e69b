#include "name.h"

void TQName::DoRun() {
    TQFrame::DoRun();
    host()->SetButton(0, QStringLiteral("Continue"), PercentRect{40, 80, 60, 90}, Handler(this, &TQName::Submit), -1, colors::Black);
    for (int i = 0; i < fieldCaptions_.size(); ++i)
        host()->SetField(i, PercentRect{10, 55 + 10 * i, 45, 60 + 10 * i}, fieldCaptions_[i], PercentRect{55, 55 + 10 * i, 95, 60 + 10 * i},
                         QString());
    gate_.open();
}

QString TQName::oneLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return text;
}

void TQName::Submit() {
    if (!gate_.take()) return;
    // A caption past the fourth has no field on screen; it is still written, with what the
    // window gives for it (nothing).
    for (int i = 0; i < fieldCaptions_.size(); ++i)
        host()->WriteResult(oneLine(fieldCaptions_[i]), oneLine(host()->GetFieldText(i)));
    Finish();
}

void TQName::Stop() {
    gate_.close();
    TQFrame::Stop();
}
