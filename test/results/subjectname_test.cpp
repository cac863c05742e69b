// A subject ID as part of a file name: every letter kept, nothing that leaves the folder,
// hides the name or turns its reading direction, and a bounded length that still tells two
// long IDs apart.
#include "results/subjectname.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(SubjectFileName, KeepsLettersOfAnyScriptAndReplacesWhatCouldMisleadAPath) {
    const struct {
        QString typed, name, withoutSpaces;
    } cases[] = {
        {QStringLiteral("AB 12"), QStringLiteral("AB 12"), QStringLiteral("AB12")},
        {QStringLiteral("Zoë 7"), QStringLiteral("Zoë 7"), QStringLiteral("Zoë7")},
        {QStringLiteral("李小龍"), QStringLiteral("李小龍"), QStringLiteral("李小龍")},
        {QStringLiteral("../../x"), QStringLiteral("______x"), QStringLiteral("______x")},
        {QStringLiteral("/abs/path"), QStringLiteral("_abs_path"), QStringLiteral("_abs_path")},
        {QStringLiteral("..."), QStringLiteral("__."), QStringLiteral("__.")},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden"), QStringLiteral("_hidden")},
        {QStringLiteral("C:\\x*?"), QStringLiteral("C__x__"), QStringLiteral("C__x__")},
        // A line break, a tab and a right-to-left mark pasted into the field.
        {QStringLiteral("S\n7\tx\u200F"), QStringLiteral("S_7_x_"), QStringLiteral("S_7_x_")},
        {QStringLiteral("a\u202Egnp.exe"), QStringLiteral("a_gnp.exe"), QStringLiteral("a_gnp.exe")},
        {QString(QChar(0xD800)) + QStringLiteral("x"), QStringLiteral("_x"), QStringLiteral("_x")},
        {QStringLiteral("😀 1"), QStringLiteral("😀 1"), QStringLiteral("😀1")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(subjectFileName(c.typed), c.name) << c.typed.toStdString();
        EXPECT_EQ(subjectFileName(c.typed, SubjectSpaces::Drop), c.withoutSpaces) << c.typed.toStdString();
    }
}

TEST(SubjectFileName, LongIdsAreCutAtWholeCharactersAndStayApart) {
    const QString latin(250, QLatin1Char('a'));
    QString cjk;
    for (int i = 0; i < 80; ++i) cjk += QChar(0x4E00 + i);
    const QString accented = QString(120, QLatin1Char('e')).replace(QLatin1Char('e'), QStringLiteral("e\u0301"));
    for (const QString& typed : {latin, cjk, accented, QString(latin).append(QLatin1Char('b'))}) {
        const QString name = subjectFileName(typed);
        const QByteArray bytes = name.toUtf8();
        // Room for "journal-", the session, the time and a running number in a 255-byte name.
        EXPECT_LE(bytes.size(), 100) << typed.toStdString();
        EXPECT_GT(bytes.size(), 80) << typed.toStdString();
        EXPECT_EQ(QString::fromUtf8(bytes), name);
        EXPECT_TRUE(typed.startsWith(name.left(name.lastIndexOf(QLatin1Char('~'))))) << name.toStdString();
        // A letter is never parted from its accent.
        EXPECT_FALSE(name.contains(QStringLiteral("e~"))) << name.toStdString();
    }
    EXPECT_NE(subjectFileName(latin), subjectFileName(QString(latin).append(QLatin1Char('b'))));
    EXPECT_EQ(subjectFileName(latin), subjectFileName(latin));
}

}  // namespace
