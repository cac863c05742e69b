/*
 * Sends a session's files to an FTP server with libcurl and notes each outcome. transmit() opens
 * one Connection for the marker's folder and calls put() for each file. put() first probes names
 * until one is absent, then uploads under a temporary name and renames it on the same connection.
 * Server reply codes reach the shared Connection::State through the header callback, and fill()
 * combines them with the libcurl result into an Outcome, which note() writes to "ftp.log" and
 * sorts into the Report's lists.
 */
#include "upload.h"

#include "results/atomicfile.h"
#include "results/subjectname.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <curl/curl.h>
#include <mutex>

namespace upload {

namespace {

// appendLog() reads at most this many bytes from the start of the previous log, so the file holds
// that much old text, a blank line and the newest outcome.
constexpr qint64 kLogKeeps = 255;

void initialiseCurl() {
    static std::once_flag once;
    // call_once makes the global libcurl setup run only once, even when connections are made from
    // several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning the full size tells libcurl the data was taken; any other count would end the transfer
// with an error.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// A read of 0 bytes at the device's end ends the upload; a read error aborts it.
size_t readSource(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<QIODevice*>(user);
    const qint64 n = source->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// These are the TLS failures that note() shows to the operator even when the login went through.
bool isTlsError(CURLcode code) {
    switch (code) {
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return true;
    default:
        return false;
    }
}

// "results.pmtxt" -> "results (2).pmtxt"
QString numbered(const QString& name, int n) {
    // A name with no dot, or whose only dot comes first, gets the number at its end, so ".profile"
    // becomes ".profile (3)". Otherwise the number goes before the last dot, so "a.tar.gz" becomes
    // "a.tar (2).gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return QStringLiteral("%1 (%2)").arg(name).arg(n);
    return QStringLiteral("%1 (%2)%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
}

}  // namespace

// Makes one URL path segment: '/', '\\' and control characters become '_', "." and ".." become "_"
// and "__", and an empty name becomes "_", so no name points at another folder.
QString segmentName(QString name) {
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) c = QLatin1Char('_');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("_") : name;
}

namespace {
// put() probes the name and "name (2)" up to "name (9999)" before giving up.
constexpr int kMostNumberedNames = 9999;
}  // namespace

// Case and surrounding spaces are ignored, so " Required " is accepted; any other word gives no
// value.
std::optional<Tls> tlsFromSetting(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("required")) return Tls::Required;
    if (t == QLatin1String("try")) return Tls::Try;
    if (t == QLatin1String("off")) return Tls::Off;
    return std::nullopt;
}

QString folderName(const QString& marker) {
    // "AB 12-2" goes to "AB12-2/"; the rule that keeps every name the station makes one plain
    // name of bounded length holds on the server too.
    return subjectFileName(marker, SubjectSpaces::Drop);
}

QString Outcome::logText(const QString& remoteName) const {
    const QString reason = detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail);
    if (!connected) return QStringLiteral("Connection Failed!") + reason;
    if (stored) return QStringLiteral("Success: ") + (storedAs.isEmpty() ? remoteName : storedAs);
    // A refusal of 550 prints as "Error Number: 550. Hex: 226", followed by the reason when there
    // is one.
    return QStringLiteral("Error Number: %1. Hex: %2").arg(errorNumber).arg(errorNumber, 0, 16) + reason;
}

// ---- one connection ----------------------------------------------------------------------------

struct Connection::State {
    Server server;
    QString folder;
    CURL* curl = nullptr;
    char errors[CURL_ERROR_SIZE] = {};
    // What the server said during the last request.
    bool loggedIn = false;    // 230
    bool tlsAccepted = false; // 234, the answer to AUTH TLS
    int refusal = 0;          // the last 4xx or 5xx reply
    QString refusalText;

    // libcurl passes each FTP reply line here. A 220 greeting clears login and TLS, 230 marks the
    // login, 331 or 230 clears an earlier refusal, 234 marks accepted TLS, and any 4xx or 5xx is
    // kept as the last refusal. Lines that do not start with three digits are ignored.
    static size_t reply(char* buffer, size_t size, size_t count, void* user) {
        auto* s = static_cast<State*>(user);
        const size_t n = size * count;
        const QByteArray line = QByteArray(buffer, qsizetype(n)).trimmed();
        if (line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) && std::isdigit(uchar(line[2]))) {
            const int code = line.left(3).toInt();
            if (code == 220) s->loggedIn = s->tlsAccepted = false;  // the greeting of a new connection
            if (code == 230) s->loggedIn = true;
            // A refusal before the login (AUTH TLS to a server without TLS) is over once the
            // server takes the user name.
            if (code == 331 || code == 230) {
                s->refusal = 0;
                s->refusalText.clear();
            }
            if (code == 234) s->tlsAccepted = true;
            if (code >= 400 && code < 600) {
                s->refusal = code;
                s->refusalText = QString::fromUtf8(line);
            }
        }
        return n;
    }

    QByteArray url(const QString& name) const {
        auto escaped = [this](const QString& segment) {
            const QByteArray raw = segment.toUtf8();
            char* e = curl_easy_escape(curl, raw.constData(), int(raw.size()));
            const QByteArray out(e);
            curl_free(e);
            return out;
        };
        QByteArray host = server.host.toUtf8();
        if (host.contains(':') && !host.startsWith('[')) host = '[' + host + ']';  // an IPv6 address
        // Folder and name are each percent-escaped as one segment, so a space or '#' in either
        // cannot change the path.
        return "ftp://" + host + ':' + QByteArray::number(server.port) + '/' + escaped(folder) + '/' + escaped(name);
    }

    // Runs the request set up on the handle. The login and TLS state belong to the control
    // connection: they carry over when libcurl reuses it.
    CURLcode perform() {
        // Only the refusal and the error text are cleared per request; loggedIn and tlsAccepted
        // carry over on a reused control connection until a new 220 arrives.
        refusal = 0;
        refusalText.clear();
        errors[0] = 0;
        return curl_easy_perform(curl);
    }

    void fill(Outcome& o, CURLcode code) const {
        o.connected = loggedIn;
        o.stored = code == CURLE_OK;
        o.tlsFailed = isTlsError(code);
        // inClear means the login succeeded under tls=try but the server never answered 234.
        o.inClear = loggedIn && !tlsAccepted && server.tls == Tls::Try;
        // A server refusal code is reported ahead of the libcurl code.
        o.errorNumber = refusal ? refusal : int(code);
        if (code != CURLE_OK) {
            QString reason = QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(code)).trimmed();
            if (o.tlsFailed) reason = QStringLiteral("TLS: ") + reason;
            // The server's reply is appended when the libcurl message does not already contain its
            // code.
            if (refusal && !reason.contains(QString::number(refusal))) reason += QStringLiteral("; the server said \"%1\"").arg(refusalText);
            o.detail = reason;
        }
    }
};

Connection::Connection(const Server& server, const QString& folder) : state_(std::make_unique<State>()) {
    state_->server = server;
    state_->folder = segmentName(folder);
    // With no host, or when curl_easy_init() fails, curl stays null, and put() reports that
    // instead of sending.
    if (server.host.isEmpty()) return;
    initialiseCurl();
    CURL* curl = state_->curl = curl_easy_init();
    if (!curl) return;
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tessivolta");
    // NOSIGNAL stops libcurl from using signals for its timeouts, which matters when handles run
    // in threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);  // binary: the files must arrive unchanged
    const long useTls = server.tls == Tls::Required ? CURLUSESSL_ALL : server.tls == Tls::Try ? CURLUSESSL_TRY : CURLUSESSL_NONE;
    curl_easy_setopt(curl, CURLOPT_USE_SSL, useTls);
    if (!server.caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(server.caFile).constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &State::reply);
    // The header callback receives state_.get(); State lives in a unique_ptr, so its address stays
    // fixed for the handle's life.
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, state_.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, state_->errors);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutS));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.responseTimeoutS));
    // A transfer slower than 1 byte per second for stallTimeoutS seconds is aborted.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(server.stallTimeoutS));
}

Connection::~Connection() {
    if (state_->curl) curl_easy_cleanup(state_->curl);
}

Outcome Connection::put(QIODevice& source, qint64 size, const QString& remoteName) {
    Outcome o;
    State& s = *state_;
    if (s.server.host.isEmpty()) {
        o.detail = QStringLiteral("no upload server is set");
        return o;
    }
    if (!s.curl) {
        o.detail = QStringLiteral("libcurl could not be started");
        return o;
    }
    CURL* curl = s.curl;
    const QString name = segmentName(remoteName);

    // The first of name, "name (2)" ... that the folder does not hold; a folder that is not
    // there yet holds nothing. Each name is asked for with SIZE, in binary as the transfer.
    QString target = name;
    // The probe sends no body: UPLOAD off, NOBODY on, and no rename commands left over from an
    // earlier put().
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    for (int n = 2;; ++n) {
        const QByteArray probeUrl = s.url(target);
        curl_easy_setopt(curl, CURLOPT_URL, probeUrl.constData());
        const CURLcode probed = s.perform();
        // A name counts as free only after a login: a missing file or refused access then means it
        // can be used, even when the folder does not exist yet.
        const bool absent = s.loggedIn && (probed == CURLE_REMOTE_FILE_NOT_FOUND || probed == CURLE_REMOTE_ACCESS_DENIED);
        if (absent) break;
        if (probed != CURLE_OK) {
            s.fill(o, probed);
            o.stored = false;
            return o;
        }
        // When "name (9999)" was found as well, the put fails with the file-exists code and a
        // detail that gives the count.
        if (n > kMostNumberedNames) {
            s.fill(o, CURLE_REMOTE_FILE_EXISTS);
            o.stored = false;
            o.detail = QStringLiteral("the folder holds %1 and %2 numbered copies of it").arg(name).arg(kMostNumberedNames - 1);
            return o;
        }
        target = numbered(name, n);
    }
    // NOBODY is turned off again so the next request sends the file.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);

    // Sent under a name of its own, then renamed: a cut transfer leaves only the temporary file.
    const QString temporary = QStringLiteral("%1.%2.part").arg(name).arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // RNFR and RNTO are sent as post-quote commands on the same connection after the transfer,
    // renaming the temporary file to the free name found above.
    const QByteArray rnfr = "RNFR " + temporary.toUtf8(), rnto = "RNTO " + target.toUtf8();
    curl_slist* rename = curl_slist_append(nullptr, rnfr.constData());
    rename = curl_slist_append(rename, rnto.constData());
    const QByteArray putUrl = s.url(temporary);
    curl_easy_setopt(curl, CURLOPT_URL, putUrl.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Missing folders are created on the server.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readSource);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, rename);
    const CURLcode sent = s.perform();
    // POSTQUOTE is cleared before its list is freed, so the handle holds no pointer to freed
    // memory for the next request.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(rename);
    s.fill(o, sent);
    // storedAs differs from remoteName when a numbered name was chosen.
    if (o.stored) o.storedAs = target;
    return o;
}

// One file on a connection of its own, closed when putFile() returns.
Outcome putFile(const Server& server, const QString& folder, const QByteArray& data, const QString& remoteName) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    Connection connection(server, folder);
    return connection.put(buffer, data.size(), remoteName);
}

void appendLog(const QString& dataDir, const QString& text) {
    const QString path = QDir(dataDir).filePath(QStringLiteral("ftp.log"));
    QByteArray content;
    QFile old(path);
    // When no log exists, the open fails, content stays empty and no separator is added.
    if (old.open(QIODevice::ReadOnly)) content = old.read(kLogKeeps);
    if (!content.isEmpty()) content += "\r\n\r\n";
    content += text.toLocal8Bit();
    // The log is only a note of the outcome; failing to write it is not an error.
    writeFileAtomically(path, content);
}

// The lists are joined; allStored and reached stay true only when both reports had them.
void Report::take(const Report& other) {
    logLines << other.logLines;
    sessionLogLines << other.sessionLogLines;
    operatorMessages << other.operatorMessages;
    allStored = allStored && other.allStored;
    reached = reached && other.reached;
}

// Every outcome goes to "ftp.log" and the session log. The operator sees it only when the login
// worked but the file was not stored, or when TLS failed. A server that offered no TLS under
// tls=try gets an extra line first.
void note(Report& report, const Outcome& o, const QString& name, const QString& dataDir) {
    if (o.inClear) {
        const QString clear = QStringLiteral("Sent in the clear: the server offers no TLS, so the FTP password and %1 went "
                                             "unencrypted (upload/tls=try; set tls=required to refuse such a server).")
                                  .arg(name);
        appendLog(dataDir, clear);
        report.sessionLogLines << clear;
    }
    const QString line = o.logText(name);
    appendLog(dataDir, line);
    report.logLines << line;
    report.sessionLogLines << line;
    if (o.stored && o.storedAs != name)
        report.sessionLogLines << QStringLiteral("The server's folder held %1 already: stored as %2.").arg(name, o.storedAs);
    if (!o.stored) report.allStored = false;
    if (!o.connected) report.reached = false;
    if ((o.connected && !o.stored) || o.tlsFailed) report.operatorMessages << line;
}

std::vector<File> filesOf(const SessionFiles& session) {
    std::vector<File> files;
    for (const SessionFiles::File& f : session.files())
        if (!f.encoded.isEmpty()) files.push_back({f.name, f.encoded});
    return files;
}

Report transmit(const Server& server, const QString& marker, const std::vector<File>& files, const QString& dataDir) {
    Report report;
    // One Connection for every file lets libcurl reuse the login; a failed file does not stop the
    // loop, and each outcome is noted.
    Connection connection(server, folderName(marker));
    for (const File& f : files) {
        QBuffer buffer;
        buffer.setData(f.data);
        buffer.open(QIODevice::ReadOnly);
        note(report, connection.put(buffer, f.data.size(), f.name), f.name, dataDir);
    }
    return report;
}

}  // namespace upload
