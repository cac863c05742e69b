#include "results/subjectname.h"

#include <QCryptographicHash>
#include <QTextBoundaryFinder>

namespace {

constexpr QChar kReplacement = QLatin1Char('_');

bool refusedByFileSystems(QChar c) {
    switch (c.unicode()) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

// Control characters, and format characters such as the marks and overrides that turn the
// direction of text (U+200E, U+202E, U+2066 ...), which would make a name read as another.
bool invisibleOrControl(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_NotAssigned ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

}  // namespace

QString subjectFileName(const QString& subject, SubjectSpaces spaces) {
    QString name;
    name.reserve(subject.size());
    for (qsizetype i = 0; i < subject.size(); ++i) {
        const QChar c = subject.at(i);
        if (c.isHighSurrogate() && i + 1 < subject.size() && subject.at(i + 1).isLowSurrogate()) {
            const char32_t ucs = QChar::surrogateToUcs4(c, subject.at(i + 1));
            const QChar::Category category = QChar::category(ucs);
            const bool refused = category == QChar::Other_Control || category == QChar::Other_Format ||
                                 category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse;
            if (refused) {
                name += kReplacement;
            } else {
                name += c;
                name += subject.at(i + 1);
            }
            ++i;
        } else if (c.isSurrogate()) {
            name += kReplacement;
        } else if (c.isSpace()) {
            // Tabs, line breaks and other spaces are control or separator characters: a line
            // break becomes '_', any other space a plain one.
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || invisibleOrControl(c))
                name += kReplacement;
            else if (spaces == SubjectSpaces::Keep)
                name += QLatin1Char(' ');
        } else if (refusedByFileSystems(c) || invisibleOrControl(c)) {
            name += kReplacement;
        } else {
            name += c;
        }
    }
    // ".." anywhere and a leading dot: no name may climb out of its folder or hide itself.
    for (qsizetype at = name.indexOf(QLatin1String("..")); at >= 0; at = name.indexOf(QLatin1String(".."), at))
        name.replace(at, 2, QStringLiteral("__"));
    if (name.startsWith(QLatin1Char('.'))) name[0] = kReplacement;
    if (name.isEmpty()) name = QStringLiteral("_");

    if (name.toUtf8().size() <= MaxSubjectFileNameBytes) return name;
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(subject.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    const int room = MaxSubjectFileNameBytes - 1 - int(hash.size());
    // Cut between whole characters as a reader sees them (a letter and its accents together).
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype cut = 0;
    int bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const int size = int(QStringView(name).mid(cut, next - cut).toUtf8().size());
        if (bytes + size > room) break;
        bytes += size;
        cut = next;
    }
    return name.left(cut) + QLatin1Char('~') + hash;
}
