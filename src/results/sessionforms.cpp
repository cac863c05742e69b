/*
 * Checks and text for a session's opening and closing forms, without widgets. checkInitial returns
 * the first problem as text and checkFinal returns it with the name of the field to focus;
 * debriefText writes the debriefing as tab-separated lines, passing every typed value through
 * oneLine so each record stays on one line.
 */
#include "sessionforms.h"

#include <QDir>

namespace sessionforms {

// A CR directly before an LF is dropped, and every other control character or Unicode line or
// paragraph separator becomes one space; "a\r\nb\tc" gives "a b c".
QString oneLine(const QString& typed) {
    QString line;
    line.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        if (c == QLatin1Char('\r') && i + 1 < typed.size() && typed[i + 1] == QLatin1Char('\n')) continue;
        const bool breaksOrControls = c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                                      c.category() == QChar::Separator_Paragraph;
        line += breaksOrControls ? QLatin1Char(' ') : c;
    }
    return line;
}

const QStringList& sessionNumbers() {
    static const QStringList numbers{QStringLiteral("1"), QStringLiteral("2")};
    return numbers;
}

QString checkInitial(const QString& subject, const QString& sessionNumber) {
    // The session must be exactly "1" or "2"; that check runs before the subject check.
    if (!sessionNumbers().contains(sessionNumber)) return QStringLiteral("Session has not been selected.");
    if (subject.isEmpty()) return QStringLiteral("Subject ID is empty.");
    return {};
}

QString defaultPackagePath(const QString& folder, const QString& marker) {
    return QDir(folder).filePath(marker + QLatin1String(".pmb"));
}

const QStringList& restartReasons() {
    static const QStringList reasons{QStringLiteral("Restroom"), QStringLiteral("Hardware Issue"),
                                     QStringLiteral("Software Issue"), QStringLiteral("Subject Issue"),
                                     QStringLiteral("Other")};
    return reasons;
}

// Two restarts give 156 + 2 × 24 = 204; none gives 138.
int finalFormHeight(int restartedCount) { return restartedCount > 0 ? 156 + 24 * restartedCount : 138; }

std::optional<Problem> checkFinal(const Debriefing& d) {
    // The first restart whose reason is not in the list is reported, with a focus name from its
    // index, such as "reason0".
    for (size_t i = 0; i < d.restarts.size(); ++i) {
        if (!restartReasons().contains(d.restarts[i].reason))
            return Problem{QStringLiteral("Please select a reason for restarting the test \"%1\".").arg(d.restarts[i].testName),
                           QStringLiteral("reason%1").arg(i)};
    }
    if (d.operatorId.isEmpty()) return Problem{QStringLiteral("Please enter your ID."), QStringLiteral("edID")};
    return std::nullopt;
}

QByteArray debriefText(const Debriefing& d) {
    // Values are passed through oneLine and put in double quotes; OperatorID is written unquoted.
    auto quoted = [](const QString& s) { return QLatin1Char('"') + oneLine(s) + QLatin1Char('"'); };
    QString text;
    text += QStringLiteral("SavedAs\t") + quoted(d.packagePath) + QLatin1Char('\n');
    text += QStringLiteral("Comments\t") + quoted(d.comments) + QLatin1Char('\n');
    text += QStringLiteral("OperatorID\t") + oneLine(d.operatorId) + QLatin1Char('\n');
    // A count line comes first, then one line per restart with its index, quoted test name and
    // quoted reason.
    text += QStringLiteral("TestsRestarted\t%1\n").arg(d.restarts.size());
    for (size_t j = 0; j < d.restarts.size(); ++j)
        text += QStringLiteral("%1\t%2\t%3\n").arg(j).arg(quoted(d.restarts[j].testName), quoted(d.restarts[j].reason));
    return text.toUtf8();
}

}  // namespace sessionforms
