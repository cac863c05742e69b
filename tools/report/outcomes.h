#pragma once
// What a session's log tells beyond its results: how each test ended, the taps each tapping
// score counted, and the maze's outcome (its results section is empty; the moves are in
// the log).

#include "study.h"

#include <optional>

// How each test of the session ended, read from its log: one row per title screen shown.
struct TestOutcome {
    QString titleStep;     // the title step that opened the test
    QString title;         // the test's name as the subject saw it
    QStringList steps;     // the steps entered under it, in order
    bool scored = false;   // a scored step ran to its end
    bool abandoned = false;        // the practice was failed too often: the test was given up
    bool practiceTimedOut = false;
    bool testTimedOut = false;
    bool fromMenu = false;         // the operator started it from the menu
    bool restarted = false;        // ... after it had run before in the session
    bool cutOff = false;           // a step of it was cut off (by the operator, a pause, a hold, the end of the log)
    qint64 heldMs = 0;             // how long the operator's password form held its steps
};
std::vector<TestOutcome> testOutcomes(const StudySession& session);

// The test's name as the subject saw it on its title screen ("Tapping Test"); the step's
// own name for a title this report does not know.
QString testTitle(const QString& titleStep);

// The taps a tapping step counted in its last complete run (else its last run): the touches
// of the spot from the moment it took taps until the step wrote its results, as log times.
std::vector<qint64> countedTaps(const StudySession& session, const QString& step);

// The maze (executive function test) in its scored step's complete run.
struct MazeOutcome {
    QString step;
    int run = 1;
    bool completed = false;  // the route was walked the required times before the time ran out
    int errors = 0;          // refused moves
    int moves = 0;           // accepted moves
    qint64 timeMs = -1;      // from the step's start to its last accepted move, when completed
};
std::optional<MazeOutcome> mazeOutcome(const StudySession& session);

// The run of `step` that counts: its last complete run, else its last run; null when the
// step never ran.
const StepRun* countingRun(const StudySession& session, const QString& step);
