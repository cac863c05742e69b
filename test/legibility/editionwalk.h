#pragma once
// A walk through one edition of the battery, headless, by a subject who taps at random: it
// starts at the welcome screen and lets the edition run; once the run stops finding steps
// it has not been in, it goes to each step that is left, as the operator's menu would,
// until every step the edition can reach has been entered. Every distinct screen is looked
// at once.

#include "screencheck.h"

#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace legibility {

struct SeenScreen {
    QString step;
    std::vector<Finding> findings;
};

struct Walk {
    std::vector<SeenScreen> screens;
    QStringList reachable;  // the steps the edition can reach from its welcome screen or its menus
    QSet<QString> entered;  // the steps the walk entered
    QString problem;        // a load error, empty when the edition loaded
    qint64 walkMs = 0, inspectMs = 0;  // real time the walk took, and its looking at screens
};

Walk walkEdition(const QString& batteryDir, const QString& edition, QSize windowSize);

}  // namespace legibility
