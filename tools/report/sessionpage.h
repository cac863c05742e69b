#pragma once
// A session at a glance, and the study at a glance: self-contained HTML pages. A session's
// page has the tests that ran and how each ended, the main scores (with z-scores when norms
// are given), plots of what the subject did, the session's place in the study for each
// test, the station's timing self-check and the whole results list and log behind folds.
// The study page ("index.html") lists every session and plots each test's main score
// across the study.

#include "norms.h"
#include "study.h"

#include <QString>
#include <map>

// The page's file name in the report folder: "<subject>-<session>.html", with characters
// that cannot stand in a file name replaced; `taken` names already used get a number.
QString sessionPageName(const StudySession& session, const QStringList& taken);

// What the pages share: every session's scores, and each test's main score across the study.
struct StudyFigures {
    std::vector<std::map<QString, QString>> scores;  // per session: summary column -> value
    Norms norms;
};
StudyFigures studyFigures(const Study& study, const Norms& norms);

// The page of session `index` of the study.
QString sessionPage(const Study& study, size_t index, const StudyFigures& figures);

// index.html: every session (its page's file name in `pages`) and the study's distributions.
QString studyPage(const Study& study, const StudyFigures& figures, const QStringList& pages);

// The distribution of a test's main score across the study as a bar chart, with the bar
// holding `marked` (a value, or empty) in the marking colour. Empty when no session has it.
QString distributionPlot(const QString& title, const QString& score, const std::vector<QString>& values, const QString& marked);
