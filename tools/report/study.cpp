#include "study.h"

#include "results/encodedfilereader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// Who a session was: from the file's tag ("results-AB 12-2.pmtxt"), else, for the latest
// session of a data folder, from its unsaved-results marker "hot.txt".
void identify(const QFileInfo& results, StudySession& s) {
    QString tag = results.completeBaseName().mid(7);
    if (tag.startsWith(QLatin1Char('-')) || tag.startsWith(QLatin1Char('_'))) tag.remove(0, 1);
    if (!tag.isEmpty() && parseSubjectAndSession(tag, s.subject, s.session)) return;
    QFile hot(results.dir().filePath(QStringLiteral("hot.txt")));
    if (tag.isEmpty() && hot.open(QIODevice::ReadOnly))
        parseSubjectAndSession(QString::fromUtf8(hot.read(255)).trimmed(), s.subject, s.session);
}

QStringList findResultsFiles(const QStringList& inputs, std::vector<StudyProblem>& skipped) {
    QStringList found;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        if (info.isDir()) {
            QDirIterator it(input, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f(it.next());
                if (isResultsFile(f)) found << f.absoluteFilePath();
            }
        } else if (isResultsFile(info)) {
            found << info.absoluteFilePath();
        } else if (info.exists()) {
            skipped.push_back({input, QStringLiteral("not a results file (results*.pmtxt) or a folder")});
        } else {
            skipped.push_back({input, QStringLiteral("no such file or folder")});
        }
    }
    found.removeDuplicates();
    std::sort(found.begin(), found.end());
    return found;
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
    const QStringList files = findResultsFiles(inputs, study.skipped);
    int done = 0;
    for (const QString& path : files) {
        if (progress) progress(done, int(files.size()), path);
        ++done;
        QString error;
        const QByteArray bytes = readAll(path, error);
        if (!error.isEmpty()) {
            study.skipped.push_back({path, error});
            continue;
        }
        const ErrorOr<QStringList> lines = decodeEncodedFile(bytes, key);
        if (!lines) {
            study.skipped.push_back({path, lines.error()});
            continue;
        }
        StudySession s;
        s.source = path;
        for (const QString& line : lines.value()) {
            ResultLine r;
            if (!parseResultLine(line, r)) {
                study.skipped.push_back({path, QStringLiteral("a line is not \"step<TAB>key<TAB>value\": %1").arg(line.left(80))});
                continue;
            }
            s.results.push_back(r);
        }
        identify(QFileInfo(path), s);
        if (const ResultLine* d = s.find(QStringLiteral(".*"), QStringLiteral("Date"))) s.date = d->value;
        if (const ResultLine* t = s.find(QStringLiteral(".*"), QStringLiteral("Time"))) s.time = t->value;

        const QString logPath = logFileFor(QFileInfo(path));
        if (QFileInfo::exists(logPath)) {
            const QByteArray logBytes = readAll(logPath, error);
            const ErrorOr<QStringList> logLines = error.isEmpty() ? decodeEncodedFile(logBytes, key)
                                                                  : ErrorOr<QStringList>::failure(error);
            if (logLines)
                for (const QString& line : logLines.value()) s.log.push_back(parseLogLine(line));
            else
                study.skipped.push_back({logPath, logLines.error()});
        }
        study.sessions.push_back(std::move(s));
    }
    if (progress) progress(done, int(files.size()), QString());
    return study;
}
