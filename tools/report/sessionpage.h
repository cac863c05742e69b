#pragma once
// A session at a glance, and the study at a glance: self-contained HTML pages. A session's
// page has the tests that ran and how each ended, the main scores (with z-scores when norms
// are given), plots of what the subject did, the session's place in the study for each
// test, the station's timing self-check and the whole results list and log behind folds.
// The study page ("index.html") lists every session and plots each test's main score
// across the study.

#include "norms.h"
#include "study.h"
#include "tables.h"

#include <QString>
#include <map>

// The page's file name in the report folder: "<subject>-<session>.html", with characters
// that cannot stand in a file name replaced; `taken` names already used get a number.
QString sessionPageName(const StudySession& session, const QStringList& taken);

// A test's main score across the study, in bins.
struct Distribution {
    QString title, score;
    int sessions = 0;    // how many have the score
    double start = 0, width = 1;
    QStringList bins;    // each bin by its start
    QList<double> counts;
    bool whole = true;   // every value a whole number
    // The bin a value falls in; -1 when it is no number.
    int binOf(const QString& value) const;
};
// The distribution of `values` (numbers; others are left out), or one with no sessions.
Distribution distributionOf(const QString& title, const QString& score, const std::vector<QString>& values);
// Its bar chart, the bin `marked` (or -1) in the marking colour; empty with no sessions.
QString distributionPlot(const Distribution& d, int marked);

// What the pages share: every session's scores, each test's main score across the study.
struct StudyFigures {
    std::vector<SessionScores> scores;  // per session, in the study's order
    std::vector<Distribution> tests;    // per test family with a main score
    Norms norms;
};
// Works the scores out on every core.
StudyFigures studyFigures(const Study& study, const Norms& norms);

// The page of session `index` of the study.
QString sessionPage(const Study& study, size_t index, const StudyFigures& figures);

// index.html: every session (its page's file name in `pages`) and the study's distributions.
QString studyPage(const Study& study, const StudyFigures& figures, const QStringList& pages);
