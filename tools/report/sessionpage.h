#pragma once
// A session at a glance: one self-contained HTML page with the tests that ran and how each
// ended, the main scores, plots of what the subject did (drawn with Qt Charts as inline
// SVG), the station's timing self-check and the whole session log behind a fold.

#include "study.h"

#include <QString>

// The page's file name in the report folder: "<subject>-<session>.html", with characters
// that cannot stand in a file name replaced; `taken` names already used get a number.
QString sessionPageName(const StudySession& session, const QStringList& taken);

// The page. Needs a QApplication (the plots are drawn as graphics items).
QString sessionPage(const StudySession& session);

// How each test of the session ended, read from its log: one row per test title.
struct TestOutcome {
    QString title;         // the title step that opened the test
    QStringList steps;     // the steps entered under it, in order
    bool scored = false;   // a scored step ran (the practice was passed)
    bool abandoned = false;
    bool timedOut = false;
    bool restarted = false;  // the operator jumped into it from the menu
};
std::vector<TestOutcome> testOutcomes(const StudySession& session);

// The intervals in milliseconds between successive touches while `step` was on screen, from
// the time stamps of the session log.
std::vector<qint64> touchIntervals(const StudySession& session, const QString& step);
