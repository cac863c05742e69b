#pragma once
// The upload of a session's encoded files to the collection server by FTP, and "ftp.log",
// the short record of how the last uploads went. Each file goes in binary into the
// subject's own folder (made if it is not there), over TLS where the server offers it.
// Uploads block their thread for at most the time-outs; callers run them off the
// interface thread.

#include "results/sessionfiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace upload {

struct Server {
    QString host;  // empty: no server, every upload fails to connect
    int port = 21;
    QString user = QStringLiteral("qowlemet");
    QString password = QStringLiteral("K'ppR584");
    // Seconds allowed to connect and log in, for each answer of the server, and for the
    // transfer to make no progress.
    int connectTimeoutS = 15;
    int responseTimeoutS = 30;
    int stallTimeoutS = 30;
};

// The subject's folder on the server: the session marker (subject, "-", session) with
// every space removed.
QString folderName(const QString& marker);

struct Outcome {
    bool connected = false;  // the server answered and accepted the login
    bool stored = false;     // the file is on the server
    int errorNumber = 0;     // the server's last reply code, or libcurl's error number
    QString detail;          // libcurl's description, for the session log
    // The line "ftp.log" gets for this upload.
    QString logText(const QString& remoteName) const;
};

// Uploads `data` as `remoteName` into `folder` on `server`.
Outcome putFile(const Server& server, const QString& folder, const QByteArray& data, const QString& remoteName);

// Appends `text` to "ftp.log" in `dataDir`: the first 255 bytes of what the file held, a
// blank line, then the text. The file therefore keeps the oldest lines and the latest one.
void appendLog(const QString& dataDir, const QString& text);

struct File {
    QString name;      // the name on the server
    QByteArray data;   // the encoded file as written
};
struct Report {
    QStringList logLines;  // one per file, as written to "ftp.log"
    // Texts the operator is shown (a refused upload), in order.
    QStringList operatorMessages;
};
// TransmitResults: every file in turn, each logged to "ftp.log" in `dataDir`.
// The files of a session as they go to the server: each encoded file that was made.
std::vector<File> filesOf(const SessionFiles& session);

Report transmit(const Server& server, const QString& marker, const std::vector<File>& files, const QString& dataDir);

}  // namespace upload
