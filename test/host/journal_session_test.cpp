// A supervised session's safety nets: no session without a results key, the journal that
// holds every line while the session runs, and what the next start recovers.

#include "host/fakemedia.h"
#include "results/demokeys.h"
#include "results/recovery.h"
#include "results/resultskey.h"
#include "results/sessionjournal.h"
#include "support/files.h"
#include "support/hostfixture.h"

#include <QDir>
#include <QFile>

namespace {

class JournalSession : public HostTest {
protected:
    // Each test starts with the control form built with tag 0.
    JournalSession() { form(0); }
    // Answers the start dialog with subject "AB 12" and version "2"; the journal names below join
    // them as "AB12-2", without the space.
    void startSession() {
        dialogs().queue({QStringLiteral("TIniForm"), modal::Ok, MessageAnswer::Cancel,
                         {{QStringLiteral("edSubject"), QStringLiteral("AB 12")}, {QStringLiteral("lbVersion"), QStringLiteral("2")}}});
        ASSERT_TRUE(host().StartSession());
    }
    // Files in the data folder whose names start with "journal-" and end in the suffix, sorted by
    // name; ".pmj*" matches both kept and open journals.
    QStringList journals(const char* suffix) const {
        return QDir(dataDir()).entryList({QStringLiteral("journal-*") + QLatin1String(suffix)}, QDir::Files, QDir::Name);
    }
    // Reads the journal with the demonstration private key; if that fails, the error is reported
    // and empty contents are returned, so later checks fail rather than crash.
    JournalContents journal(const QString& name) const {
        const ErrorOr<JournalContents> c = readJournal(readFile(QDir(dataDir()).filePath(name)), demoPrivateKey());
        EXPECT_TRUE(c.ok()) << c.error().toStdString();
        return c.ok() ? c.value() : JournalContents{};
    }
};

TEST_F(JournalSession, EveryLineIsJournalledAsItIsWrittenAndTheJournalGoesOnceTheFilesAreSaved) {
    startSession();
    host().SetResultSection(QStringLiteral("A"));
    host().WriteResult(QStringLiteral("x"), QStringLiteral("1"));
    host().pointerDown(QPoint(10, 20));
    host().pointerUp(QPoint(10, 20));

    // While the session runs, its journal carries the ".pmj.open" suffix.
    ASSERT_EQ(journals(".pmj.open"), QStringList{QStringLiteral("journal-AB12-2-20260105-090000.pmj.open")});
    const JournalContents c = journal(journals(".pmj.open")[0]);
    EXPECT_TRUE(c.endedEarly.isEmpty());
    // Each log line the session wrote, the pointer events included, is in the journal in the same
    // order.
    EXPECT_EQ(c.lines(SessionJournal::Kind::Log), host().sessionLog().lines());
    EXPECT_EQ(c.lines(SessionJournal::Kind::Result), QStringList{QStringLiteral("A\tx\t1")});
    // The demonstration key says so in the session's first log line.
    EXPECT_EQ(host().sessionLog().lines().first().section(QLatin1Char('\t'), 1), demonstrationKeyNotice());
    const QByteArray bytes = readFile(QDir(dataDir()).filePath(journals(".pmj.open")[0]));
    // None of the plain texts appears in the raw bytes, so the journal is not stored in readable
    // form.
    for (const char* plain : {"A.x = 1", "Touch at", "DEMONSTRATION"}) EXPECT_FALSE(bytes.contains(plain)) << plain;

    host().EndSession();
    EXPECT_TRUE(QFile::exists(dataPath(QStringLiteral("results.pmtxt"))));
    // Once the results file is saved, no journal of either suffix remains.
    EXPECT_TRUE(journals(".pmj*").isEmpty());
}

TEST_F(JournalSession, ASessionReplacedBeforeItEndsKeepsItsJournal) {
    startSession();
    host().SetResultSection(QStringLiteral("A"));
    host().WriteResult(QStringLiteral("x"), QStringLiteral("1"));
    // Two seconds pass, so the second journal's name, which carries the start time, differs from
    // the first.
    advance(2000);
    // Answers No to the unsaved-results question that the second start asks.
    dialogs().queue({QString(), modal::None, MessageAnswer::No, {}});  // the unsaved-results question
    startSession();

    // The replaced session's journal drops ".open" and keeps its result line, while the new
    // session has an open one of its own.
    ASSERT_EQ(journals(".pmj"), QStringList{QStringLiteral("journal-AB12-2-20260105-090000.pmj")});
    EXPECT_EQ(journal(journals(".pmj")[0]).lines(SessionJournal::Kind::Result), QStringList{QStringLiteral("A\tx\t1")});
    EXPECT_EQ(journals(".pmj.open"), QStringList{QStringLiteral("journal-AB12-2-20260105-090002.pmj.open")});
    EXPECT_EQ(keptJournals(dataDir()), QStringList{dataPath(QStringLiteral("journal-AB12-2-20260105-090000.pmj"))});
}

TEST_F(JournalSession, WhatTheLastRunLeftIsRecoveredAtStartAndToldInTheNextSessionsLog) {
    // An open journal and an empty temporary results file, as a run that stopped early would leave
    // them, are put in place before the window is shown.
    QFile(dataPath(QStringLiteral("journal-S7-1-20260104-100000.pmj.open"))).open(QIODevice::WriteOnly);
    QFile(dataPath(QStringLiteral("results.pmtxt.tmp-a1B2c3"))).open(QIODevice::WriteOnly);
    // Recovery runs when the window is shown: the journal is kept without ".open" and the empty
    // temporary file is removed, each with a note in the log.
    host().windowShown();
    const QStringList notes{
        QStringLiteral("The journal of a session that did not end was found and kept as \"journal-S7-1-20260104-100000.pmj\"."),
        QStringLiteral("An empty temporary file left by an interrupted write, \"results.pmtxt.tmp-a1B2c3\", was removed.")};
    for (const QString& note : notes) EXPECT_TRUE(log().contains(note)) << note.toStdString();

    startSession();
    QStringList texts;
    for (const QString& line : host().sessionLog().lines()) texts << line.section(QLatin1Char('\t'), 1);
    // The session log's first line is the key notice, so the two recovery notes must follow as its
    // second and third lines.
    EXPECT_EQ(texts.mid(1, 2), notes);
}

TEST(SessionWithoutKey, ASupervisedSessionNeverStartsWithoutAKeyThatLoads) {
    QTemporaryDir data;
    // An empty key and one that does not load must both stop a supervised session.
    for (const QByteArray& key : {QByteArray(), QByteArray("++2++E:QwSdOk")}) {
        HeadlessRun::Options o;
        o.dataDir = data.path();
        o.resultsPublicKey = key;
        HeadlessRun run(o, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
        ControlForm supervised(QStringLiteral("Supervised"));
        run.host().setControlForm(&supervised);
        run.dialogs().queue({QStringLiteral("TIniForm"), modal::Ok, MessageAnswer::Cancel,
                             {{QStringLiteral("edSubject"), QStringLiteral("S7")}, {QStringLiteral("lbVersion"), QStringLiteral("1")}}});
        EXPECT_FALSE(run.host().StartSession());
        EXPECT_FALSE(run.host().IsSessionOpen());
        // Only the reason is shown; nothing is asked and nothing written.
        ASSERT_EQ(run.dialogs().shown().size(), 1);
        // The hint differs by case: how to make a key when none is set, and that it cannot be used
        // when it fails to load.
        EXPECT_TRUE(run.dialogs().shown()[0].contains(QStringLiteral("results/public_key")));
        EXPECT_TRUE(run.dialogs().shown()[0].contains(key.isEmpty() ? QStringLiteral("tessivolta-tool keygen")
                                                                    : QStringLiteral("cannot be used")));
        // Refusing creates no file at all in the data folder.
        EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty());
        // The form is a local declared after run, so it is destroyed first; clearing it here keeps
        // the host from holding a pointer to it.
        run.host().setControlForm(nullptr);
    }
    // An unattended edition needs no key.
    HeadlessRun::Options o;
    o.dataDir = data.path();
    HeadlessRun run(o, [](Scheduler& s) { return std::make_unique<FakeMedia>(s); });
    ControlForm unattended(QStringLiteral("Unattended"));
    // Tag 1 with no results key set: this start is expected to succeed.
    unattended.setProperty("Tag", 1);
    run.host().setControlForm(&unattended);
    EXPECT_TRUE(run.host().StartSession());
    run.host().setControlForm(nullptr);
}

}  // namespace
