#include "choiceexample.h"

#include "engine/results.h"
#include "engine/sender.h"

void TQChoiceExample::DoRun() {
    correctCount_ = 0;
    TQChoice::DoRun();
}

int TQChoiceExample::expectedOption(int index) const {
    if (index < 0 || index >= answerData_.size()) return 0;
    bool ok = false;
    const int v = answerData_[index].trimmed().toInt(&ok);
    return ok ? v : 0;
}

void TQChoiceExample::ButtonPressed(QObject* sender) {
    // The answer is taken, and timed, at the tap: the feedback that follows neither counts
    // toward the response time nor lets a second tap in. The item's time limit runs on
    // through the feedback; running out then, it beeps and changes nothing.
    if (!TakeAnswerTimeRunningOn()) return;
    const int option = senderTag(sender) + 1;
    const qint64 ms = responseMs();
    const bool right = option == expectedOption(itemIndex());
    TallyTrial(host(), right);
    if (right) ++correctCount_;
    TQFlash* feedback = right ? onCorrect_ : onWrong_;
    if (feedback)
        feedback->Show(host(), ThisRun([this, option, ms] { Record(option, ms); }));
    else
        Record(option, ms);
}

void TQChoiceExample::WriteResults() { host()->WriteResult(QStringLiteral("Correct"), QString::number(correctCount_)); }

QString TQChoiceExample::lineProblem(const QString& property, const QString& line) const {
    if (property == QLatin1String("AnswerData")) {
        bool ok = false;
        line.trimmed().toInt(&ok);
        if (!ok) return QStringLiteral("the answer \"%1\" is not an option number").arg(line);
    }
    return TQChoice::lineProblem(property, line);
}
