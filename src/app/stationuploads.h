#pragma once
// How the station sends its sessions on: every session's encoded files as it ends, and the
// sealed package the debriefing makes, go into the upload queue and are sent from there; the
// queue is tried again at start and, while anything waits, every few minutes as one step
// gives way to the next. A try that the battery did not wait for (at start, between steps)
// only writes the session log; the operator is told of refusals and TLS failures when a
// session's own upload ends.

#include "host/mulbase.h"
#include "results/upload.h"
#include "results/uploadqueue.h"

#include <functional>
#include <optional>

class StationUploads {
public:
    // Runs `work` (on a worker thread in the real window, right here headless) and then
    // `done` on the interface thread.
    using Runner = std::function<void(std::function<upload::Report()> work, std::function<void(const upload::Report&)> done)>;

    StationUploads(upload::Server server, QString dataDir, QByteArray resultsPublicKey, int retryMinutes, Runner run);

    // The settings' upload/tls as the upload takes it; an error for an unknown word.
    static ErrorOr<upload::Server> serverFromSettings(const QString& host, int port, const QString& user,
                                                      const QString& password, const QString& tls, const QString& caFile);

    void atStart(MulBase& host);
    void sessionEnded(MulBase& host, const SessionFiles& files, std::function<void()> done = {});
    void packaged(MulBase& host, const QString& packagePath, const QString& marker);
    void betweenSteps(MulBase& host);

private:
    void trySend(MulBase& host, bool tellOperator, std::function<void()> done = {});
    void report(MulBase& host, const upload::Report& r, bool tellOperator);

    upload::Server server_;
    QString dataDir_;
    QByteArray publicKey_;
    qint64 retryMs_;
    Runner run_;
    upload::Queue queue_;
    std::optional<qint64> lastTryMs_;
    bool busy_ = false;
    bool again_ = false;
    bool againTellsOperator_ = false;
};
