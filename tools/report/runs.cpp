#include "runs.h"

#include <QHash>
#include <QRegularExpression>

#include <map>

namespace {

const QRegularExpression& goToFrame() {
    static const QRegularExpression re(QStringLiteral("^Go to frame: \"(.*)\"\\.$"));
    return re;
}
const QString kIntervention = QStringLiteral("Operator's interventon.");

// The control form's own frames: entering them stops the step that runs.
bool stopsTheStep(const QString& frame) {
    return frame == QLatin1String("Pause") || frame == QLatin1String("Administration");
}

void runsFromLog(StudySession& s) {
    std::map<QString, int> count;
    int current = -1;
    bool intervention = false;
    for (int i = 0; i < int(s.log.size()); ++i) {
        const QString& text = s.log[size_t(i)].text;
        if (text == kIntervention) {
            intervention = true;
            continue;
        }
        QString heldStep;
        qint64 heldMs = 0;
        if (parseHold(text, heldStep, heldMs)) {
            for (int k = current; k >= 0; --k)
                if (s.runs[size_t(k)].step == heldStep) {
                    s.runs[size_t(k)].heldMs += heldMs;
                    break;
                }
            continue;
        }
        const QRegularExpressionMatch frame = goToFrame().match(text);
        if (!frame.hasMatch()) continue;
        const QString step = frame.captured(1);
        if (current >= 0) {
            StepRun& previous = s.runs[size_t(current)];
            previous.endLog = i;
            if (intervention || stopsTheStep(step)) {
                previous.complete = false;
                previous.cutOffBy = step == QLatin1String("Pause") ? QStringLiteral("a pause")
                                    : previous.heldMs > 0         ? QStringLiteral("a hold")
                                                                  : QStringLiteral("the operator");
            }
        }
        StepRun run;
        run.step = step;
        run.run = ++count[step];
        run.firstLog = i;
        run.endLog = int(s.log.size());
        run.fromMenu = intervention;
        intervention = false;
        s.runs.push_back(run);
        current = int(s.runs.size()) - 1;
    }
    // The step on screen when the log ends finished the session, unless the session never
    // ended (the station was stopped: killed, out of power, or its time ran out).
    if (current >= 0 && !s.ended) {
        s.runs[size_t(current)].complete = false;
        s.runs[size_t(current)].cutOffBy = QStringLiteral("the end of the log");
    }
}

// Without a log: a step's key coming again starts its next run.
void runsFromRepeats(StudySession& s) {
    QHash<QString, int> seen;
    for (ResultLine& r : s.results) {
        r.run = ++seen[r.step + QLatin1Char('\t') + r.key];
        r.complete.clear();
    }
}

}  // namespace

bool parseHold(const QString& text, QString& step, qint64& ms) {
    static const QRegularExpression held(QStringLiteral("^Held \"(.*)\" for (\\d+(?:\\.\\d+)?) s \\(operator's password form\\)\\.?$"));
    const QRegularExpressionMatch m = held.match(text);
    if (!m.hasMatch()) return false;
    step = m.captured(1);
    ms = qRound64(m.captured(2).toDouble() * 1000);
    return true;
}

void assignRuns(StudySession& s) {
    s.runs.clear();
    runsFromLog(s);
    if (s.runs.empty()) return runsFromRepeats(s);
    // Each results line was echoed to the log as "step.key = value" where it was written; the
    // run of its step entered last before that echo wrote it.
    QHash<QString, int> latestRun;  // step -> index in s.runs
    size_t nextRun = 0;
    int at = 0;
    for (size_t i = 0; i < s.results.size(); ++i) {
        ResultLine& r = s.results[i];
        const QString echo = r.step + QLatin1Char('.') + r.key + QStringLiteral(" = ") + r.value;
        int found = -1;
        for (int j = at; j < int(s.log.size()); ++j) {
            while (nextRun < s.runs.size() && s.runs[nextRun].firstLog <= j) {
                latestRun[s.runs[nextRun].step] = int(nextRun);
                ++nextRun;
            }
            if (s.log[size_t(j)].text == echo) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            // The log does not hold this line (a log cut short, or not this session's):
            // the rest is counted without it.
            QHash<QString, int> seen;
            for (size_t k = 0; k < i; ++k) seen[s.results[k].step + QLatin1Char('\t') + s.results[k].key] = s.results[k].run;
            for (size_t k = i; k < s.results.size(); ++k) {
                ResultLine& rest = s.results[k];
                rest.run = ++seen[rest.step + QLatin1Char('\t') + rest.key];
                rest.complete.clear();
            }
            return;
        }
        at = found + 1;
        const auto run = latestRun.constFind(r.step);
        if (run == latestRun.constEnd()) {
            r.run = 1;
            r.complete = s.ended ? QStringLiteral("yes") : QString();
        } else {
            const StepRun& sr = s.runs[size_t(*run)];
            r.run = sr.run;
            r.complete = sr.complete ? QStringLiteral("yes") : QStringLiteral("no");
        }
    }
}
