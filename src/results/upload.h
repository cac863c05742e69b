#pragma once
// The upload of a session's files to the collection server by FTP, and "ftp.log", the short
// record of how the last uploads went. Each file goes in binary into the subject's own
// folder (made if it is not there). TLS is asked for as the station's settings say
// (required, tried, or off), and a connection that ends up in the clear is said to be.
//
// A file never replaces one on the server: it is sent under a temporary name and renamed
// to its own name, or, when the folder holds that name already, to the first free
// "name (2).ext", "name (3).ext" ... . A transfer cut off part way therefore never leaves
// a short file under a session's name. Uploads block their thread for at most the
// time-outs; callers run them off the interface thread.

#include "results/sessionfiles.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace upload {

// upload/tls: "required" (no TLS on control and data connections: nothing is sent),
// "try" (TLS where the server offers it, else in the clear, and said so), "off".
enum class Tls { Required, Try, Off };
std::optional<Tls> tlsFromSetting(const QString& text);

struct Server {
    QString host;  // empty: no server, every upload fails to connect
    int port = 21;
    QString user = QStringLiteral("qowlemet");
    QString password = QStringLiteral("K'ppR584");
    Tls tls = Tls::Try;
    // The certificate authorities the server's certificate is checked against; empty: the
    // system's own.
    QString caFile;
    // Seconds allowed to connect and log in, for each answer of the server, and for the
    // transfer to make no progress.
    int connectTimeoutS = 15;
    int responseTimeoutS = 30;
    int stallTimeoutS = 30;
};

// The subject's folder on the server: the session marker (subject, "-", session) with
// every space removed.
QString folderName(const QString& marker);

// A folder or file name as one path segment, on the server and in the queue: separators and
// control characters (a line end would end an FTP command early) replaced by "_".
QString segmentName(QString name);

struct Outcome {
    bool connected = false;  // the server answered and accepted the login
    bool stored = false;     // the file is on the server
    int errorNumber = 0;     // the server's last refusal (4xx, 5xx), or libcurl's error number
    QString detail;          // libcurl's own reason, and the server's refusal where there was one
    QString storedAs;        // the name the server holds the file under
    bool inClear = false;    // the password (and the file) went without TLS
    bool tlsFailed = false;  // TLS was wanted and could not be had: not offered, certificate, handshake
    // The line "ftp.log" gets for this upload.
    QString logText(const QString& remoteName) const;
};

// One connection to the server for the files of one folder: the connection is reused
// from file to file.
class Connection {
public:
    Connection(const Server& server, const QString& folder);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends `size` bytes read from `source` as `remoteName` (or its first free numbered
    // form) into the folder.
    Outcome put(QIODevice& source, qint64 size, const QString& remoteName);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Uploads `data` as `remoteName` into `folder` on `server`.
Outcome putFile(const Server& server, const QString& folder, const QByteArray& data, const QString& remoteName);

// Appends `text` to "ftp.log" in `dataDir`: the first 255 bytes of what the file held, a
// blank line, then the text. The file therefore keeps the oldest lines and the latest one.
void appendLog(const QString& dataDir, const QString& text);

// What an upload leaves for the session log and the operator.
struct Report {
    QStringList logLines;  // one per file, as written to "ftp.log"
    // Everything the session log gets: each try, each file's outcome with libcurl's reason,
    // and every time the password went in the clear.
    QStringList sessionLogLines;
    // Texts the operator is shown (a refused upload, a TLS failure), in order.
    QStringList operatorMessages;
    bool allStored = true;  // every file is on the server
    bool reached = true;    // the server was reached and took the login
    void take(const Report& other);
};

struct File {
    QString name;      // the name on the server
    QByteArray data;   // the encoded file as written
};
// The files of a session as they go to the server: each encoded file that was made.
std::vector<File> filesOf(const SessionFiles& session);

// TransmitResults: every file in turn into the subject's folder, each logged to "ftp.log"
// in `dataDir`.
Report transmit(const Server& server, const QString& marker, const std::vector<File>& files, const QString& dataDir);

// Sends one file's outcome to "ftp.log" and `report` (the operator hears of refusals and
// TLS failures, the session log of everything).
void note(Report& report, const Outcome& o, const QString& name, const QString& dataDir);

}  // namespace upload
