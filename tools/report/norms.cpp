/*
 * Reads a study's norms CSV into Norm rows and turns a score into a z-score against one of them.
 * Each non-blank line is split by csvFields and checked in turn, and the first bad line ends the
 * read with an error naming its line number. One set of column names, kept across lines, both lets
 * a header row through only before any data row and refuses two rows that would make the same
 * summary column.
 */
#include "norms.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// The fields of one CSV record (quoted fields may hold commas and doubled quotes).
QStringList csvFields(const QString& line) {
    // Quotes toggle quoting and are dropped, and a doubled quote inside quotes keeps one; for
    // example a,"b,""c""" gives the fields a and b,"c". Each field is trimmed.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
            field += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(',')) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return fields;
}

}  // namespace

QString Norm::column() const {
    QString g = group;
    // Each run of other characters becomes one "_": the group "adults 60-69" gives
    // "<score>_z_adults_60_69". Two groups that differ only in punctuation thus share a column,
    // which readNorms refuses.
    g.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return score + QStringLiteral("_z_") + g;
}

ErrorOr<Norms> readNorms(const QString& path, const QStringList& scores) {
    using Result = ErrorOr<Norms>;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Result::failure(QStringLiteral("cannot read the norms \"%1\": %2").arg(path, f.errorString()));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    Norms norms;
    QSet<QString> columns;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        const QStringList fields = csvFields(lines[i]);
        auto bad = [&](const QString& why) { return Result::failure(QStringLiteral("%1, line %2: %3").arg(path).arg(i + 1).arg(why)); };
        if (fields.size() != 4) return bad(QStringLiteral("%1 fields, not the 4 of \"score,group,mean,sd\"").arg(fields.size()));
        // The header is recognised only as the first non-blank line; the empty marker it leaves in
        // columns makes a later row starting with "score" get checked as data.
        if (norms.empty() && columns.isEmpty() && fields[0].compare(QLatin1String("score"), Qt::CaseInsensitive) == 0) {
            columns.insert(QString());  // the header row
            continue;
        }
        Norm n;
        n.score = fields[0];
        n.group = fields[1];
        bool meanOk = false, sdOk = false;
        n.mean = fields[2].toDouble(&meanOk);
        n.sd = fields[3].toDouble(&sdOk);
        if (!scores.contains(n.score)) return bad(QStringLiteral("\"%1\" is not a score of summary.csv").arg(n.score));
        if (n.group.isEmpty()) return bad(QStringLiteral("the group is empty"));
        if (!meanOk) return bad(QStringLiteral("the mean \"%1\" is not a number").arg(fields[2]));
        // The negated test also refuses NaN, and a sd above 0 keeps the division in zScore finite.
        if (!sdOk || !(n.sd > 0)) return bad(QStringLiteral("the sd \"%1\" is not a number above 0").arg(fields[3]));
        if (columns.contains(n.column())) return bad(QStringLiteral("the score and group are given twice (%1)").arg(n.column()));
        columns.insert(n.column());
        norms.push_back(n);
    }
    return norms;
}

QString zScore(const Norm& norm, const QString& value) {
    bool number = false;
    const double v = value.toDouble(&number);
    if (!number) return QString();
    const double z = (v - norm.mean) / norm.sd;
    // Negative zero compares equal to 0, so it prints as "0.00". Example: mean 10, sd 2 and value
    // "13" give (13 - 10) / 2 = "1.50".
    return QString::number(z == 0 ? 0.0 : z, 'f', 2);
}
