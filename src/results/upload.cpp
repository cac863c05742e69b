#include "upload.h"

#include "results/atomicfile.h"

#include <QDir>
#include <QFile>

#include <curl/curl.h>
#include <mutex>

namespace upload {

namespace {

constexpr qint64 kLogKeeps = 255;

struct Source {
    const QByteArray* data;
    qint64 offset = 0;
};

size_t readSource(char* buffer, size_t size, size_t count, void* user) {
    auto* s = static_cast<Source*>(user);
    const qint64 n = std::min<qint64>(qint64(size * count), s->data->size() - s->offset);
    memcpy(buffer, s->data->constData() + s->offset, size_t(n));
    s->offset += n;
    return size_t(n);
}

// Server replies arrive here line by line; "230" means the login was accepted.
size_t readReply(char* buffer, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    if (n >= 3 && memcmp(buffer, "230", 3) == 0) *static_cast<bool*>(user) = true;
    return n;
}

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

QString folderName(const QString& marker) {
    QString folder = marker;
    folder.remove(QLatin1Char(' '));
    return folder;
}

QString Outcome::logText(const QString& remoteName) const {
    if (!connected) return QStringLiteral("Connection Failed!");
    if (stored) return QStringLiteral("Success: ") + remoteName;
    return QStringLiteral("Error Number: %1. Hex: %2").arg(errorNumber).arg(errorNumber, 0, 16);
}

Outcome putFile(const Server& server, const QString& folder, const QByteArray& data, const QString& remoteName) {
    Outcome o;
    if (server.host.isEmpty()) {
        o.detail = QStringLiteral("no upload server is set");
        return o;
    }
    initialiseCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        o.detail = QStringLiteral("libcurl could not be started");
        return o;
    }
    // The folder and the name are one path segment each, escaped: a "/" in a subject's ID
    // cannot lead the file into another folder.
    QString safeFolder = folder;
    safeFolder.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    auto escaped = [curl](const QString& segment) {
        const QByteArray raw = segment.toUtf8();
        char* e = curl_easy_escape(curl, raw.constData(), int(raw.size()));
        const QByteArray out(e);
        curl_free(e);
        return out;
    };
    const QByteArray urlText = "ftp://" + server.host.toUtf8() + ':' + QByteArray::number(server.port) + '/' +
                               escaped(safeFolder) + '/' + escaped(remoteName);
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
    Source source{&data};
    bool loggedIn = false;
    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tessivolta");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);  // binary: the files must arrive unchanged
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readSource);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readReply);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &loggedIn);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutS));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.responseTimeoutS));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(server.stallTimeoutS));
    const CURLcode code = curl_easy_perform(curl);
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_cleanup(curl);

    o.connected = loggedIn;
    o.stored = code == CURLE_OK;
    o.errorNumber = reply >= 400 ? int(reply) : int(code);
    o.detail = QString::fromUtf8(curl_easy_strerror(code));
    return o;
}

void appendLog(const QString& dataDir, const QString& text) {
    const QString path = QDir(dataDir).filePath(QStringLiteral("ftp.log"));
    QByteArray content;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) content = old.read(kLogKeeps);
    if (!content.isEmpty()) content += "\r\n\r\n";
    content += text.toLocal8Bit();
    // The log is only a note of the outcome; failing to write it is not an error.
    writeFileAtomically(path, content);
}

std::vector<File> filesOf(const SessionFiles& session) {
    std::vector<File> files;
    for (const SessionFiles::File& f : session.files())
        if (!f.encoded.isEmpty()) files.push_back({f.name, f.encoded});
    return files;
}

Report transmit(const Server& server, const QString& marker, const std::vector<File>& files, const QString& dataDir) {
    Report report;
    const QString folder = folderName(marker);
    for (const File& f : files) {
        const Outcome o = putFile(server, folder, f.data, f.name);
        const QString line = o.logText(f.name);
        appendLog(dataDir, line);
        report.logLines << line;
        if (o.connected && !o.stored) report.operatorMessages << line;
    }
    return report;
}

}  // namespace upload
