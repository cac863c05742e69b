// The session journal: what it holds is readable only with the private key, up to the last
// whole record however the file was cut, a damaged record is found rather than decoded, and
// a full disk costs the line being written, never the journal.

#include "demokeys.h"
#include "results/demokey.h"
#include "results/sessionjournal.h"
#include "support/filesizelimit.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = SessionJournal::Kind;

// The start time the file names are built from; it appears there as year-month-day and
// hour-minute-second digits.
const QDateTime kStart(QDate(2026, 3, 1), QTime(9, 15, 0));

struct Line {
    Kind kind;
    QString text;
};
// Both kinds, an empty line, non-ASCII text and a tab: each must come back exactly as written.
const std::vector<Line> kLines{
    {Kind::Log, QStringLiteral("9h 15m 0s 0ms (0)\tGo to frame: \"VDStest1\".")},
    {Kind::Result, QStringLiteral("VDStest1\tSpan\t7")},
    {Kind::Log, QString()},
    {Kind::Log, QStringLiteral("Ünïcode and a\ttab")},
    {Kind::Result, QStringLiteral("VDStest1\tRT\t1234")},
};

class JournalTest : public ::testing::Test {
protected:
    // A journal holding kLines; returns its bytes.
    QByteArray writeJournal() {
        auto created = SessionJournal::create(dir_.path(), QStringLiteral("AB 12"), QStringLiteral("2"), kStart,
                                              DemonstrationPublicKeyText);
        EXPECT_TRUE(created.ok()) << created.error().toStdString();
        // On failure journal_ stays empty and no bytes are returned; the EXPECT above already says
        // why.
        if (!created) return {};
        journal_ = std::move(created).value();
        for (const Line& l : kLines) EXPECT_TRUE(journal_->append(l.kind, l.text).ok());
        return readFile(journal_->path());
    }
    static JournalContents read(const QByteArray& file) {
        const ErrorOr<JournalContents> contents = readJournal(file, demoPrivateKey());
        EXPECT_TRUE(contents.ok()) << contents.error().toStdString();
        // A failed read gives empty contents, so the caller's record count check fails as well.
        return contents.ok() ? contents.value() : JournalContents{};
    }
    static void expectFirstLines(const JournalContents& c, size_t count) {
        // This ASSERT returns only from the helper; the calling test carries on.
        ASSERT_EQ(c.records.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(c.records[i].kind, kLines[i].kind);
            EXPECT_EQ(c.records[i].text, kLines[i].text);
        }
    }

    QTemporaryDir dir_;
    std::unique_ptr<SessionJournal> journal_;
};

TEST_F(JournalTest, HoldsEveryLineEncryptedForTheStationsKey) {
    const QByteArray file = writeJournal();
    EXPECT_EQ(QFileInfo(journal_->path()).fileName(), QStringLiteral("journal-AB12-2-20260301-091500.pmj.open"));
    EXPECT_EQ(QFile(journal_->path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // Header, then the key text of a 128-byte block whose first 24 bytes are the AES key.
    EXPECT_EQ(file.left(16), QByteArray("ZMK JOURNAL 01\r\n"));
    // Bytes 16 to 186 are the 171-symbol text of the 128-byte block (encodedLength(128) is 171).
    // Five spaces follow, so records begin at 16 + 171 + 5 = 192.
    const ErrorOr<QByteArray> aesKey = demoPrivateKey().DecryptKey(file.mid(16, 171));
    ASSERT_TRUE(aesKey.ok()) << aesKey.error().toStdString();
    EXPECT_EQ(aesKey.value().size(), 24);
    EXPECT_EQ(file.mid(187, 5), QByteArray(5, ' '));

    const JournalContents c = read(file);
    expectFirstLines(c, kLines.size());
    EXPECT_TRUE(c.endedEarly.isEmpty());
    EXPECT_EQ(c.lines(Kind::Result), QStringList({"VDStest1\tSpan\t7", "VDStest1\tRT\t1234"}));
    // These words appear nowhere in the file, header and key text included.
    for (const char* plain : {"VDStest1", "Go to frame", "Span", "tab"}) EXPECT_FALSE(file.contains(plain)) << plain;

    ErrorOr<RsaPrivateKey> otherKey = RsaPrivateKey::generate();
    ASSERT_TRUE(otherKey.ok());
    // Another private key fails the read outright, and so does a changed 16-byte header.
    EXPECT_FALSE(readJournal(file, otherKey.value()).ok());
    EXPECT_FALSE(readJournal(QByteArray("ZMK ENCODED 02\r\n") + file.mid(16), demoPrivateKey()).ok());
}

TEST_F(JournalTest, ACutJournalGivesItsWholeRecordsAndSaysWhereItEnds) {
    const QByteArray file = writeJournal();
    // Where each record ends: read the record lengths (4-byte big-endian, then a 16-byte tag).
    std::vector<qsizetype> ends;
    // Each record is a 20-byte prefix followed by length bytes, so the next one starts at at + 20
    // + length.
    for (qsizetype at = 192; at < file.size();) {
        const quint32 length = (quint32(quint8(file[at])) << 24) | (quint32(quint8(file[at + 1])) << 16) |
                               (quint32(quint8(file[at + 2])) << 8) | quint8(file[at + 3]);
        at += 20 + length;
        ends.push_back(at);
    }
    ASSERT_EQ(ends.size(), kLines.size());
    for (qsizetype cut = 192; cut < file.size(); ++cut) {
        const JournalContents c = read(file.left(cut));
        // upper_bound counts the records ending at or before the cut. A cut exactly at ends[0]
        // keeps 1 record and reports nothing; one byte earlier keeps 0 and reports the cut.
        const size_t whole = size_t(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
        expectFirstLines(c, whole);
        // Offset 192 counts as a boundary: a journal with no records is complete, not cut.
        const bool atBoundary = cut == 192 || std::find(ends.begin(), ends.end(), cut) != ends.end();
        EXPECT_EQ(c.endedEarly.isEmpty(), atBoundary) << "cut at " << cut;
        if (!atBoundary) EXPECT_TRUE(c.endedEarly.contains(QStringLiteral("after %1 whole records").arg(whole)));
    }
}

TEST_F(JournalTest, ADamagedByteIsFoundNotDecoded) {
    const QByteArray file = writeJournal();
    for (qsizetype at = 192; at < file.size(); ++at) {
        QByteArray damaged = file;
        // Flipping one bit in any byte after the key block, length fields and tags included, must
        // stop the read with only the records before it returned.
        damaged[at] = char(damaged[at] ^ 0x20);
        const JournalContents c = read(damaged);
        EXPECT_FALSE(c.endedEarly.isEmpty()) << "byte " << at;
        ASSERT_LT(c.records.size(), kLines.size()) << "byte " << at;
        expectFirstLines(c, c.records.size());
    }
    // Records cannot be dropped or reordered either: the second record taken out.
    const JournalContents whole = read(file);
    // These are the end offsets of records 0 and 1: a 20-byte prefix plus one byte more than the
    // line's UTF-8 text. With record 1 spliced out, every remaining record is whole, yet the read
    // stops after the first, so a record out of place is refused.
    const qsizetype first = 192 + 20 + 1 + kLines[0].text.toUtf8().size();
    const qsizetype second = first + 20 + 1 + kLines[1].text.toUtf8().size();
    const JournalContents dropped = read(file.left(first) + file.mid(second));
    EXPECT_EQ(dropped.records.size(), 1u);
    EXPECT_FALSE(dropped.endedEarly.isEmpty());
}

TEST_F(JournalTest, AFullDiskCostsTheLineNotTheJournal) {
    writeJournal();
    const qint64 before = QFileInfo(journal_->path()).size();
    {
        // While limit lives, the file may grow by only 100 bytes, too few for a 500-character
        // line; the limit ends at the closing brace.
        const FileSizeLimit limit(rlim_t(before + 100));
        const ErrorOr<void> big = journal_->append(Kind::Log, QString(500, QLatin1Char('x')));
        ASSERT_FALSE(big.ok());
        EXPECT_TRUE(big.error().contains(QStringLiteral("Cannot write the session journal")));
    }
    // The failed append leaves no partial record behind, so later records still read.
    EXPECT_EQ(QFileInfo(journal_->path()).size(), before);
    ASSERT_TRUE(journal_->append(Kind::Result, QStringLiteral("after\tthe\tdisk")).ok());
    const JournalContents c = read(readFile(journal_->path()));
    EXPECT_TRUE(c.endedEarly.isEmpty());
    // After the limit is gone, the same journal takes a new record and reads back clean as six
    // records.
    ASSERT_EQ(c.records.size(), kLines.size() + 1);
    EXPECT_EQ(c.records.back().text, QStringLiteral("after\tthe\tdisk"));
}

TEST_F(JournalTest, KeptUnderSubjectAndSessionOrDiscarded) {
    writeJournal();
    // keep() drops ".open" and returns the new path.
    const ErrorOr<QString> kept = journal_->keep();
    ASSERT_TRUE(kept.ok()) << kept.error().toStdString();
    EXPECT_EQ(kept.value(), QDir(dir_.path()).filePath(QStringLiteral("journal-AB12-2-20260301-091500.pmj")));
    expectFirstLines(read(readFile(kept.value())), kLines.size());

    // A second journal of the same moment gets its own name; discarding removes it.
    auto second = SessionJournal::create(dir_.path(), QStringLiteral("AB 12"), QStringLiteral("2"), kStart,
                                         DemonstrationPublicKeyText);
    ASSERT_TRUE(second.ok());
    // This has the same subject, session and time as the kept journal, so "-2" goes before the
    // extension rather than reusing the name.
    EXPECT_TRUE(second.value()->path().endsWith(QStringLiteral("journal-AB12-2-20260301-091500-2.pmj.open")));
    second.value()->discard();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"journal-AB12-2-20260301-091500.pmj"});

    // Whatever the subject is called, the name stays a plain file name in the data folder.
    EXPECT_EQ(SessionJournal::baseName(QStringLiteral("../../etc/x y"), QStringLiteral("1"), kStart),
              QStringLiteral("journal-______etc_xy-1-20260301-091500"));
    EXPECT_EQ(SessionJournal::baseName(QStringLiteral("/"), QStringLiteral("2"), kStart),
              QStringLiteral("journal-_-2-20260301-091500"));
    // Letters beyond ASCII stay, as in every other name of the session's files.
    EXPECT_EQ(SessionJournal::baseName(QStringLiteral("Zoë 7"), QStringLiteral("1"), kStart),
              QStringLiteral("journal-Zoë7-1-20260301-091500"));
}

TEST_F(JournalTest, NoJournalWithoutAKeyThatLoads) {
    // An empty key and a text that does not load as a key both fail, and neither leaves a file.
    for (const QByteArray& key : {QByteArray(), QByteArray("++2++E:QwSd")}) {
        EXPECT_FALSE(SessionJournal::create(dir_.path(), QStringLiteral("S"), QStringLiteral("1"), kStart, key).ok());
    }
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
