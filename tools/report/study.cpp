#include "study.h"

#include "recovered.h"
#include "runs.h"

#include "results/package.h"
#include "results/sealedpackage.h"
#include "results/sessionjournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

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
QString tagOf(const QFileInfo& results) {
    const QString name = results.fileName();
    return name.mid(7, name.size() - 7 - 6);  // between "results" and ".pmtxt"
}
QString logFileFor(const QFileInfo& results) {
    return results.dir().filePath(QStringLiteral("testlog") + tagOf(results) + QStringLiteral(".txt"));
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

// A station's data folder keeps files of its own beside the results; an upload folder
// holds the two encoded files only.
bool isStationFolder(const QDir& dir) {
    for (const char* name : {"session.txt", "hot.txt", "ftp.log", "station.ini", "packages"})
        if (QFileInfo::exists(dir.filePath(QLatin1String(name)))) return true;
    return false;
}

QString firstLineOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(f.read(255)).trimmed();
}

SessionName named(SessionName::Source source, const QString& text) {
    SessionName n;
    if (parseSubjectAndSession(text, n.subject, n.session)) n.source = source;
    return n;
}

void better(SessionName& best, const SessionName& candidate) {
    if (candidate.source > best.source) best = candidate;
}

// Who the session of an encoded results file was, and where it was kept.
SessionName nameOfResultsFile(const QFileInfo& results, QString& station) {
    const QDir dir = results.dir();
    QString tag = tagOf(results);
    if (tag.startsWith(QLatin1Char('-')) || tag.startsWith(QLatin1Char('_'))) tag.remove(0, 1);
    if (isStationFolder(dir)) {
        station = dir.dirName();
        if (!tag.isEmpty()) return named(SessionName::FileName, tag);
        // Whose files the data folder holds; "hot.txt" names the latest session opened, which
        // is the same one unless a later session never ended.
        SessionName n = named(SessionName::Station, firstLineOf(dir.filePath(QStringLiteral("session.txt"))));
        if (!n.known()) n = named(SessionName::Station, firstLineOf(dir.filePath(QStringLiteral("hot.txt"))));
        return n;
    }
    QDir up = dir;
    up.cdUp();
    station = QStringLiteral("%1 (upload)").arg(up.dirName());
    if (!tag.isEmpty()) return named(SessionName::FileName, tag);
    return named(SessionName::UploadFolder, dir.dirName());
}

// A package found in a data folder's "packages/" belongs to that station.
QString stationOfFile(const QFileInfo& f) {
    QDir dir = f.dir();
    if (dir.dirName().compare(QLatin1String("packages"), Qt::CaseInsensitive) == 0) dir.cdUp();
    return dir.dirName();
}

// One session file read: the session (if any) and the problems met.
struct FileReading {
    bool found = false;
    StudySession session;
    SessionName name;
    std::vector<StudyProblem> problems;
};

// The results lines of a session into `s`, with its date and time; damaged lines and lines
// that are not results lines are counted, not taken.
void takeResults(const RecoveredLines& lines, FileReading& r) {
    StudySession& s = r.session;
    for (qsizetype i = 0; i < lines.lines.size(); ++i) {
        ResultLine line;
        if (lines.damaged[size_t(i)]) {
            ++s.damagedLines;
        } else if (!parseResultLine(lines.lines[i], line)) {
            r.problems.push_back({s.source, QStringLiteral("a line is not \"step<TAB>key<TAB>value\": %1").arg(lines.lines[i].left(80))});
        } else {
            line.seq = int(s.results.size()) + 1;
            s.results.push_back(line);
        }
    }
    if (const ResultLine* d = s.find(QStringLiteral(".*"), QStringLiteral("Date"))) s.date = d->value;
    if (const ResultLine* t = s.find(QStringLiteral(".*"), QStringLiteral("Time"))) s.time = t->value;
}

RecoveredLines wholeLines(const QStringList& lines) {
    RecoveredLines r;
    r.lines = lines;
    r.damaged.assign(size_t(lines.size()), false);
    return r;
}

void takeLog(const RecoveredLines& lines, StudySession& s) {
    for (qsizetype i = 0; i < lines.lines.size(); ++i) {
        if (lines.damaged[size_t(i)])
            ++s.damagedLines;
        else
            s.log.push_back(parseLogLine(lines.lines[i]));
    }
}

// A file that is cut short or damaged still gives its whole lines; what is missing is said.
void noteRecovery(const QString& file, const RecoveredLines& lines, FileReading& r) {
    const QString problem = lines.problem();
    if (problem.isEmpty()) return;
    r.session.problems << QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), problem);
    r.problems.push_back({file, QStringLiteral("reported as far as it goes: %1").arg(problem)});
}

// The session's log, from an encoded file's bytes; `what` names it in problems.
void readLogBytes(const QByteArray& bytes, const QString& what, const RsaPrivateKey& key, FileReading& r) {
    const ErrorOr<RecoveredLines> log = readEncodedFile(bytes, key);
    if (!log) {
        r.problems.push_back({what, log.error()});
        r.session.problems << QStringLiteral("%1: %2").arg(QFileInfo(what).fileName(), log.error());
        return;
    }
    takeLog(log.value(), r.session);
    noteRecovery(what, log.value(), r);
}

void readResultsFile(const QString& path, const RsaPrivateKey& key, FileReading& r) {
    QString error;
    const QByteArray bytes = readAll(path, error);
    if (!error.isEmpty()) return r.problems.push_back({path, error});
    const ErrorOr<RecoveredLines> lines = readEncodedFile(bytes, key);
    if (!lines) return r.problems.push_back({path, lines.error()});
    r.found = true;
    r.session.source = path;
    takeResults(lines.value(), r);
    noteRecovery(path, lines.value(), r);
    if (lines.value().cutShort) r.session.ended = false;
    r.name = nameOfResultsFile(QFileInfo(path), r.session.station);
    const QString logPath = logFileFor(QFileInfo(path));
    if (QFileInfo::exists(logPath)) {
        const QByteArray logBytes = readAll(logPath, error);
        if (error.isEmpty())
            readLogBytes(logBytes, logPath, key, r);
        else
            r.problems.push_back({logPath, error});
    }
}

void readJournalBytes(const QByteArray& bytes, const QString& path, const QString& fileName, const RsaPrivateKey& key,
                      FileReading& r);

// A package holds a session's encoded results and log beside its debriefing and MP3s; its
// name ("AB 12-2.pmb") says whose it is. A package cut short gives its whole records.
void readPackage(const QString& path, const RsaPrivateKey& key, FileReading& r) {
    const ErrorOr<package::Contents> contents = package::readAny(path, &key);
    if (!contents) return r.problems.push_back({path, contents.error()});
    const package::Contents& c = contents.value();
    auto record = [&](const char* name) -> const package::Record* {
        for (const package::Record& rec : c.records)
            if (rec.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return &rec;
        return nullptr;
    };
    const package::Record* results = record("results.pmtxt");
    // A session that did not end with its files saved is packed with its journal in their place.
    if (!results) {
        for (const package::Record& rec : c.records) {
            if (!rec.name.startsWith(QLatin1String("journal-")) || !rec.name.endsWith(QLatin1String(".pmj"))) continue;
            readJournalBytes(rec.data, QStringLiteral("%1 (%2)").arg(path, rec.name), rec.name, key, r);
            if (!r.found) return;
            r.session.source = path;
            // The package's name keeps the subject as typed; the journal's drops its spaces.
            if (const SessionName n = named(SessionName::Package, QFileInfo(path).completeBaseName()); n.known()) r.name = n;
            return;
        }
    }
    if (!results) {
        return r.problems.push_back({path, c.cutShort.isEmpty() ? QStringLiteral("the package holds no results.pmtxt")
                                                                : QStringLiteral("its results.pmtxt is cut short: %1").arg(c.cutShort)});
    }
    const ErrorOr<RecoveredLines> lines = readEncodedFile(results->data, key);
    if (!lines) return r.problems.push_back({path, QStringLiteral("its results.pmtxt: %1").arg(lines.error())});
    r.found = true;
    r.session.source = path;
    r.session.station = stationOfFile(QFileInfo(path));
    takeResults(lines.value(), r);
    noteRecovery(path + QStringLiteral(" (results.pmtxt)"), lines.value(), r);
    r.name = named(SessionName::Package, QFileInfo(path).completeBaseName());
    if (const package::Record* log = record("testlog.txt"))
        readLogBytes(log->data, path + QStringLiteral(" (testlog.txt)"), key, r);
    if (!c.cutShort.isEmpty()) {
        const QString cut = c.cutRecord.isEmpty() ? c.cutShort : QStringLiteral("%1 (the record \"%2\")").arg(c.cutShort, c.cutRecord);
        r.session.problems << cut;
        r.problems.push_back({path, QStringLiteral("reported with its whole records: %1").arg(cut)});
    }
}

// A journal is the session as far as the station wrote it before it stopped: reported with
// what it holds, and named as a problem when it ends early.
void readJournalBytes(const QByteArray& bytes, const QString& path, const QString& fileName, const RsaPrivateKey& key,
                      FileReading& r) {
    const ErrorOr<JournalContents> journal = readJournal(bytes, key);
    if (!journal) return r.problems.push_back({path, journal.error()});
    r.found = true;
    r.session.source = path;
    r.session.ended = false;
    r.session.station = stationOfFile(QFileInfo(path));
    takeResults(wholeLines(journal.value().lines(SessionJournal::Kind::Result)), r);
    takeLog(wholeLines(journal.value().lines(SessionJournal::Kind::Log)), r.session);
    if (parseJournalName(fileName, r.name.subject, r.name.session)) r.name.source = SessionName::Journal;
    if (!journal.value().endedEarly.isEmpty()) {
        r.session.problems << journal.value().endedEarly;
        r.problems.push_back({path, QStringLiteral("reported as far as it goes: %1").arg(journal.value().endedEarly)});
    }
}

void readJournalFile(const QString& path, const RsaPrivateKey& key, FileReading& r) {
    QString error;
    const QByteArray bytes = readAll(path, error);
    if (!error.isEmpty()) return r.problems.push_back({path, error});
    readJournalBytes(bytes, path, QFileInfo(path).fileName(), key, r);
}

// The log's own lines that name the session: the journal it kept when its files could not
// all be saved.
SessionName nameFromLog(const StudySession& s) {
    static const QRegularExpression kept(QStringLiteral("^Session journal kept as \"(.*)\"\\.$"));
    for (const LogLine& line : s.log) {
        const QRegularExpressionMatch m = kept.match(line.text);
        SessionName n;
        if (m.hasMatch() && parseJournalName(QFileInfo(m.captured(1)).fileName(), n.subject, n.session)) {
            n.source = SessionName::Journal;
            return n;
        }
    }
    return {};
}

FileReading readSessionFile(const QString& path, const RsaPrivateKey& key) {
    FileReading r;
    const QFileInfo info(path);
    if (isPackage(info))
        readPackage(path, key, r);
    else if (isJournal(info))
        readJournalFile(path, key, r);
    else
        readResultsFile(path, key, r);
    if (r.found) {
        better(r.name, nameFromLog(r.session));
        assignRuns(r.session);
    }
    return r;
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

QByteArray contentKey(const StudySession& s) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const ResultLine& r : s.results) {
        h.addData(r.step.toUtf8());
        h.addData("\t");
        h.addData(r.key.toUtf8());
        h.addData("\t");
        h.addData(r.value.toUtf8());
        h.addData("\n");
    }
    return h.result();
}

QByteArray logKey(const StudySession& s) {
    if (s.log.empty()) return {};
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const LogLine& l : s.log) {
        h.addData(l.line.toUtf8());
        h.addData("\n");
    }
    return h.result();
}

QString kindOf(const QString& path) {
    const QFileInfo f(path);
    return isPackage(f) ? QStringLiteral("package") : isJournal(f) ? QStringLiteral("journal") : QStringLiteral("results");
}

// A session found twice: one copy is kept, the better named one, with the fuller data.
struct Distinct {
    StudySession session;
    SessionName name;
    QByteArray log;
    QStringList places;  // "kind|folder" of every copy: one place never holds two copies
};

bool fuller(const StudySession& a, const StudySession& b) {
    if (a.ended != b.ended) return a.ended;
    if (a.log.empty() != b.log.empty()) return !a.log.empty();
    return a.damagedLines + a.problems.size() < b.damagedLines + b.problems.size();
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
    out.step = line.left(first);
    out.key = line.mid(first + 1, second - first - 1);
    out.value = line.mid(second + 1);
    return true;
}

LogLine parseLogLine(const QString& line) {
    // "9h 0m 1s 50ms (50)<TAB>": read by hand, as every session has thousands of them.
    qsizetype at = 0;
    auto number = [&](qint64& v) {
        const bool negative = at < line.size() && line[at] == QLatin1Char('-');
        if (negative) ++at;
        const qsizetype digits = at;
        v = 0;
        while (at < line.size() && line[at].unicode() >= '0' && line[at].unicode() <= '9') v = v * 10 + (line[at++].unicode() - '0');
        if (negative) v = -v;
        return at > digits;
    };
    auto literal = [&](const char* text) {
        for (const char* c = text; *c; ++c, ++at)
            if (at >= line.size() || line[at] != QLatin1Char(*c)) return false;
        return true;
    };
    qint64 h = 0, m = 0, sec = 0, ms = 0, elapsed = 0;
    auto unsigned_ = [&](qint64& v) { return at < line.size() && line[at] != QLatin1Char('-') && number(v); };
    const bool stamped = unsigned_(h) && literal("h ") && unsigned_(m) && literal("m ") && unsigned_(sec) && literal("s ") &&
                         unsigned_(ms) && literal("ms (") && number(elapsed) && literal(")\t");
    if (!stamped) return {-1, line, line};
    return {((h * 60 + m) * 60 + sec) * 1000 + ms, line.mid(at), line};
}

bool parseSubjectAndSession(const QString& text, QString& subject, QString& session) {
    static const QRegularExpression marker(QStringLiteral("^(.+)-(\\d+)(?: \\(\\d+\\))?$"));
    const QRegularExpressionMatch m = marker.match(text);
    if (!m.hasMatch()) return false;
    subject = m.captured(1);
    session = m.captured(2);
    return true;
}

bool parseJournalName(const QString& fileName, QString& subject, QString& session) {
    static const QRegularExpression journal(
        QStringLiteral("^journal-(.+)-(\\d+)-\\d{8}-\\d{6}(?:-\\d+)?\\.pmj(?:\\.open)?$"));
    const QRegularExpressionMatch m = journal.match(fileName);
    if (!m.hasMatch() || m.captured(1) == QLatin1String("unnamed")) return false;
    subject = m.captured(1);
    session = m.captured(2);
    return true;
}

bool sameSessionName(const SessionName& a, const SessionName& b) {
    if (!a.known() || !b.known()) return true;
    if (a.session != b.session) return false;
    // Upload folders drop spaces, journals keep plain letters and digits only, kept files
    // replace what a file name cannot hold: compare what every source keeps.
    auto plain = [](const QString& subject, bool asciiOnly) {
        QString out;
        for (const QChar c : subject)
            if (asciiOnly ? (c.unicode() < 128 && c.isLetterOrNumber()) : c.isLetterOrNumber()) out += c.toCaseFolded();
        return out;
    };
    const QString x = plain(a.subject, true), y = plain(b.subject, true);
    if (!x.isEmpty() || !y.isEmpty()) return x == y;
    return plain(a.subject, false) == plain(b.subject, false);
}

Study readStudy(const QStringList& inputs, const RsaPrivateKey& key, const std::function<void(int, int)>& progress) {
    Study study;
    const QStringList files = findSessionFiles(inputs, study.skipped);
    std::vector<FileReading> readings(size_t(files.size()));
    std::atomic<int> next{0}, done{0};
    std::mutex telling;
    auto work = [&] {
        for (int i = next++; i < files.size(); i = next++) {
            readings[size_t(i)] = readSessionFile(files[i], key);
            const int count = ++done;
            if (progress) {
                const std::lock_guard<std::mutex> lock(telling);
                progress(count, int(files.size()));
            }
        }
    };
    const int threads = std::max(1, std::min(int(std::thread::hardware_concurrency()), int(files.size())));
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();

    // Copies of one session count once.
    std::vector<Distinct> distinct;
    QHash<QByteArray, std::vector<size_t>> byContent;
    for (FileReading& r : readings) {
        study.skipped.insert(study.skipped.end(), r.problems.begin(), r.problems.end());
        if (!r.found) continue;
        const QString place = kindOf(r.session.source) + QLatin1Char('|') + QFileInfo(r.session.source).absolutePath();
        const QByteArray content = contentKey(r.session), log = logKey(r.session);
        Distinct* same = nullptr;
        if (!r.session.results.empty())
            for (size_t i : byContent.value(content)) {
                Distinct& d = distinct[i];
                if (sameSessionName(d.name, r.name) && (d.log.isEmpty() || log.isEmpty() || d.log == log) && !d.places.contains(place)) {
                    same = &d;
                    break;
                }
            }
        if (!same) {
            byContent[content].push_back(distinct.size());
            distinct.push_back({std::move(r.session), r.name, log, {place}});
            continue;
        }
        same->places << place;
        SessionName name = same->name;
        better(name, r.name);
        const bool uploadOnly = same->session.station.endsWith(QLatin1String(" (upload)"));
        if (fuller(r.session, same->session)) {
            r.session.copies = same->session.copies << same->session.source;
            if (!uploadOnly && r.session.station.endsWith(QLatin1String(" (upload)"))) r.session.station = same->session.station;
            same->session = std::move(r.session);
            if (same->log.isEmpty()) same->log = log;
        } else {
            same->session.copies << r.session.source;
            if (uploadOnly && !r.session.station.endsWith(QLatin1String(" (upload)"))) same->session.station = r.session.station;
        }
        same->name = name;
    }
    for (Distinct& d : distinct) {
        d.session.subject = d.name.subject;
        d.session.session = d.name.session;
        d.session.nameSource = d.name.source;
        study.sessions.push_back(std::move(d.session));
    }
    return study;
}
