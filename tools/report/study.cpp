#include "study.h"

#include "results/encodedfilereader.h"
#include "results/package.h"
#include "results/sealedpackage.h"
#include "results/sessionjournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QByteArray readAll(const QString& path, QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return {};
    }
    return f.readAll();
}

// The station writes a session's results as "results<tag>.pmtxt" and its log beside it as
// "testlog<tag>.txt"; the tag is empty for the latest session of a data folder and names
// the subject and session for the ones kept from before.
QString logFileFor(const QFileInfo& results) {
    const QString name = results.fileName();
    const QString tag = name.mid(7, name.size() - 7 - 6);  // between "results" and ".pmtxt"
    return results.dir().filePath(QStringLiteral("testlog") + tag + QStringLiteral(".txt"));
}

bool isResultsFile(const QFileInfo& f) {
    return f.isFile() && f.fileName().startsWith(QLatin1String("results"), Qt::CaseInsensitive) &&
           f.fileName().endsWith(QLatin1String(".pmtxt"), Qt::CaseInsensitive);
}
bool isPackage(const QFileInfo& f) {
    return f.isFile() && (f.fileName().endsWith(QLatin1String(".pmb"), Qt::CaseInsensitive) ||
                          f.fileName().endsWith(QLatin1String(package::SealedSuffix), Qt::CaseInsensitive));
}
// A session journal the station kept ("journal-S7-1-20260105-090000.pmj"), or one still open
// when a station died (".pmj.open").
bool isJournal(const QFileInfo& f) {
    return f.isFile() && f.fileName().startsWith(QLatin1String("journal-")) &&
           (f.fileName().endsWith(QLatin1String(".pmj")) || f.fileName().endsWith(QLatin1String(".pmj.open")));
}
// The station's upload queue ("outbox/", "sent/") holds copies of what the data folder holds,
// one folder per upload with its list of files (".files"): those copies are not read again.
bool isUploadCopy(const QFileInfo& f) { return QFileInfo::exists(f.dir().filePath(QStringLiteral(".files"))); }
bool isSessionSource(const QFileInfo& f) { return (isResultsFile(f) || isPackage(f) || isJournal(f)) && !isUploadCopy(f); }

// Who a session was: from the file's tag ("results-AB 12-2.pmtxt"), else, for the latest
// session of a data folder, from its unsaved-results marker "hot.txt".
void identify(const QFileInfo& results, StudySession& s) {
    QString tag = results.completeBaseName().mid(7);
    if (tag.startsWith(QLatin1Char('-')) || tag.startsWith(QLatin1Char('_'))) tag.remove(0, 1);
    if (!tag.isEmpty() && parseSubjectAndSession(tag, s.subject, s.session)) return;
    QFile hot(results.dir().filePath(QStringLiteral("hot.txt")));
    if (tag.isEmpty() && hot.open(QIODevice::ReadOnly))
        parseSubjectAndSession(QString::fromUtf8(hot.read(255)).trimmed(), s.subject, s.session);
    // On the collection server a session's files lie in the folder named after it ("AB12-2/");
    // a station's data folder always holds its "ftp.log".
    else if (tag.isEmpty() && !hot.exists() && !QFileInfo::exists(results.dir().filePath(QStringLiteral("ftp.log"))))
        parseSubjectAndSession(results.dir().dirName(), s.subject, s.session);
}

QStringList findSessionFiles(const QStringList& inputs, std::vector<StudyProblem>& skipped) {
    QStringList found;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        if (info.isDir()) {
            QDirIterator it(input, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f(it.next());
                if (isSessionSource(f)) found << f.absoluteFilePath();
            }
        } else if (isSessionSource(info)) {
            found << info.absoluteFilePath();
        } else if (info.exists()) {
            skipped.push_back({input, QStringLiteral("not a results file (results*.pmtxt), package (.pmb), journal (.pmj) or folder")});
        } else {
            skipped.push_back({input, QStringLiteral("no such file or folder")});
        }
    }
    found.removeDuplicates();
    std::sort(found.begin(), found.end());
    return found;
}

// The results lines of a session into `s`, with its date and time; lines that are not
// results lines are named as problems.
void takeResults(const QStringList& lines, StudySession& s, Study& study) {
    for (const QString& line : lines) {
        ResultLine r;
        if (!parseResultLine(line, r)) {
            study.skipped.push_back({s.source, QStringLiteral("a line is not \"step<TAB>key<TAB>value\": %1").arg(line.left(80))});
            continue;
        }
        s.results.push_back(r);
    }
    if (const ResultLine* d = s.find(QStringLiteral(".*"), QStringLiteral("Date"))) s.date = d->value;
    if (const ResultLine* t = s.find(QStringLiteral(".*"), QStringLiteral("Time"))) s.time = t->value;
}

void takeLog(const QStringList& lines, StudySession& s) {
    for (const QString& line : lines) s.log.push_back(parseLogLine(line));
}

void readResultsFile(const QString& path, const RsaPrivateKey& key, Study& study) {
    QString error;
    const QByteArray bytes = readAll(path, error);
    if (!error.isEmpty()) {
        study.skipped.push_back({path, error});
        return;
    }
    const ErrorOr<QStringList> lines = decodeEncodedFile(bytes, key);
    if (!lines) {
        study.skipped.push_back({path, lines.error()});
        return;
    }
    StudySession s;
    s.source = path;
    takeResults(lines.value(), s, study);
    identify(QFileInfo(path), s);
    const QString logPath = logFileFor(QFileInfo(path));
    if (QFileInfo::exists(logPath)) {
        const QByteArray logBytes = readAll(logPath, error);
        const ErrorOr<QStringList> logLines = error.isEmpty() ? decodeEncodedFile(logBytes, key) : ErrorOr<QStringList>::failure(error);
        if (logLines)
            takeLog(logLines.value(), s);
        else
            study.skipped.push_back({logPath, logLines.error()});
    }
    study.sessions.push_back(std::move(s));
}

// A package holds a session's encoded results and log beside its debriefing and MP3s; its
// name ("AB 12-2.pmb") says whose it is.
void readPackage(const QString& path, const RsaPrivateKey& key, Study& study) {
    const ErrorOr<std::vector<package::Record>> records = package::readAny(path, &key);
    if (!records) {
        study.skipped.push_back({path, records.error()});
        return;
    }
    auto record = [&](const char* name) -> const package::Record* {
        for (const package::Record& r : records.value())
            if (r.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return &r;
        return nullptr;
    };
    const package::Record* results = record("results.pmtxt");
    if (!results) {
        study.skipped.push_back({path, QStringLiteral("the package holds no results.pmtxt")});
        return;
    }
    const ErrorOr<QStringList> lines = decodeEncodedFile(results->data, key);
    if (!lines) {
        study.skipped.push_back({path, QStringLiteral("its results.pmtxt: %1").arg(lines.error())});
        return;
    }
    StudySession s;
    s.source = path;
    takeResults(lines.value(), s, study);
    parseSubjectAndSession(QFileInfo(path).completeBaseName(), s.subject, s.session);
    if (const package::Record* log = record("testlog.txt")) {
        const ErrorOr<QStringList> logLines = decodeEncodedFile(log->data, key);
        if (logLines)
            takeLog(logLines.value(), s);
        else
            study.skipped.push_back({path, QStringLiteral("its testlog.txt: %1").arg(logLines.error())});
    }
    study.sessions.push_back(std::move(s));
}

// A journal is the session as far as the station wrote it before it stopped: reported with
// what it holds, and named as a problem when it ends early.
void readJournalFile(const QString& path, const RsaPrivateKey& key, Study& study) {
    QString error;
    const QByteArray bytes = readAll(path, error);
    if (!error.isEmpty()) {
        study.skipped.push_back({path, error});
        return;
    }
    const ErrorOr<JournalContents> journal = readJournal(bytes, key);
    if (!journal) {
        study.skipped.push_back({path, journal.error()});
        return;
    }
    StudySession s;
    s.source = path;
    takeResults(journal.value().lines(SessionJournal::Kind::Result), s, study);
    takeLog(journal.value().lines(SessionJournal::Kind::Log), s);
    // "journal-SUBJECT-SESSION-yyyyMMdd-HHmmss.pmj"
    QString name = QFileInfo(path).fileName().mid(8);
    name = name.left(name.indexOf(QLatin1String(".pmj")));
    name = name.section(QLatin1Char('-'), 0, -3);
    parseSubjectAndSession(name, s.subject, s.session);
    if (!journal.value().endedEarly.isEmpty())
        study.skipped.push_back({path, QStringLiteral("reported as far as it goes: %1").arg(journal.value().endedEarly)});
    study.sessions.push_back(std::move(s));
}

}  // namespace

const ResultLine* StudySession::find(const QString& step, const QString& key) const {
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(step));
    for (const ResultLine& r : results)
        if (r.key == key && pattern.match(r.step).hasMatch()) return &r;
    return nullptr;
}

bool parseResultLine(const QString& line, ResultLine& out) {
    const qsizetype first = line.indexOf(QLatin1Char('\t'));
    if (first < 0) return false;
    const qsizetype second = line.indexOf(QLatin1Char('\t'), first + 1);
    if (second < 0) return false;
    out = {line.left(first), line.mid(first + 1, second - first - 1), line.mid(second + 1)};
    return true;
}

LogLine parseLogLine(const QString& line) {
    static const QRegularExpression stamp(QStringLiteral("^(\\d+)h (\\d+)m (\\d+)s (\\d+)ms \\(-?\\d+\\)\\t"));
    const QRegularExpressionMatch m = stamp.match(line);
    if (!m.hasMatch()) return {-1, line, line};
    const qint64 ms = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 1000 +
                      m.captured(4).toLongLong();
    return {ms, line.mid(m.capturedLength()), line};
}

bool parseSubjectAndSession(const QString& text, QString& subject, QString& session) {
    const qsizetype dash = text.lastIndexOf(QLatin1Char('-'));
    if (dash <= 0 || dash == text.size() - 1) return false;
    bool number = false;
    text.mid(dash + 1).toInt(&number);
    if (!number) return false;
    subject = text.left(dash);
    session = text.mid(dash + 1);
    return true;
}

Study readStudy(const QStringList& inputs, const RsaPrivateKey& key,
                const std::function<void(int, int, const QString&)>& progress) {
    Study study;
    const QStringList files = findSessionFiles(inputs, study.skipped);
    int done = 0;
    for (const QString& path : files) {
        if (progress) progress(done, int(files.size()), path);
        ++done;
        const QFileInfo info(path);
        if (isPackage(info))
            readPackage(path, key, study);
        else if (isJournal(info))
            readJournalFile(path, key, study);
        else
            readResultsFile(path, key, study);
    }
    if (progress) progress(done, int(files.size()), QString());
    // A session packed into a package in its own data folder is found twice: it counts once,
    // as the first file that held it.
    QSet<QString> seen;
    std::vector<StudySession> distinct;
    for (StudySession& s : study.sessions) {
        QString content;
        for (const ResultLine& r : s.results) content += r.step + QLatin1Char('\t') + r.key + QLatin1Char('\t') + r.value + QLatin1Char('\n');
        if (!s.results.empty() && seen.contains(content)) continue;
        seen.insert(content);
        distinct.push_back(std::move(s));
    }
    study.sessions = std::move(distinct);
    return study;
}
