#pragma once
// Norms for the summary's scores, from a CSV file a study brings: one row per score and
// group ("score,group,mean,sd", a header row first). Each row gives every session a
// z-score for that score against that group.

#include "results/erroror.h"

#include <QString>
#include <vector>

struct Norm {
    QString score;  // a summary.csv column
    QString group;  // who the norm describes ("adults 60-69")
    double mean = 0;
    double sd = 1;
    // Its column in summary.csv: "<score>_z_<group>", the group in letters, digits and "_".
    QString column() const;
};
using Norms = std::vector<Norm>;

// Reads a norms file; an error names the line and what is wrong with it. `scores` are the
// score columns a norm may name.
ErrorOr<Norms> readNorms(const QString& path, const QStringList& scores);

// The z-score of `value` against the norm, to two decimals; empty when value is no number.
QString zScore(const Norm& norm, const QString& value);
