#pragma once
// Name entry: up to four labelled text fields and a "Continue" button; each field's text is
// recorded under its label. Typed tabs and line breaks become spaces, so every results line
// stays one line of three columns.

#include "engine/answergate.h"
#include "engine/frame.h"

#include <QStringList>

class TQName : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QStringList FieldCaptions MEMBER fieldCaptions_)
public:
    explicit TQName(QObject* owner = nullptr) : TQFrame(owner) {}

    void DoRun() override;
    void Stop() override;

    // `text` as one line: tabs, carriage returns and line feeds become spaces.
    static QString oneLine(QString text);

private:
    void Submit();

    QStringList fieldCaptions_;
    AnswerGate gate_;
};
