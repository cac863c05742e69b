/*
 * Queues the station's result files in the data folder for upload and sends them through the
 * runner, which takes the sending work and a callback for its report. Files arrive two ways:
 * sessionEnded queues a session's files and sends at once, and packaged seals a package with the
 * results public key into a queue entry. atStart and betweenSteps retry the queue, the latter at
 * most once per retry interval. busy_ allows one send at a time. A request made during a send sets
 * again_, so the queue goes round once more when the send ends.
 */
#include "stationuploads.h"

#include "engine/dialogs.h"
#include "results/sealedpackage.h"
#include "results/subjectname.h"

#include <QFileInfo>

// Minutes become milliseconds in 64 bits, so 15 minutes gives 900000 ms. Zero or less turns off
// the periodic retry in betweenSteps.
StationUploads::StationUploads(upload::Server server, QString dataDir, QByteArray resultsPublicKey, int retryMinutes, Runner run)
    : server_(std::move(server)),
      dataDir_(std::move(dataDir)),
      publicKey_(std::move(resultsPublicKey)),
      retryMs_(qint64(retryMinutes) * 60000),
      run_(std::move(run)),
      queue_(dataDir_) {}

// An empty user or password leaves that field of the server unset. An unknown tls setting or an
// unreadable ca_file fails with a message naming the setting, while an empty ca_file is accepted
// as it is.
ErrorOr<upload::Server> StationUploads::serverFromSettings(const QString& host, int port, const QString& user,
                                                           const QString& password, const QString& tls, const QString& caFile) {
    upload::Server server;
    server.host = host;
    server.port = port;
    if (!user.isEmpty()) server.user = user;
    if (!password.isEmpty()) server.password = password;
    const std::optional<upload::Tls> mode = upload::tlsFromSetting(tls);
    if (!mode)
        return ErrorOr<upload::Server>::failure(
            QStringLiteral("upload/tls is \"%1\": it takes required, try or off").arg(tls));
    server.tls = *mode;
    if (!caFile.isEmpty() && !QFileInfo(caFile).isReadable())
        return ErrorOr<upload::Server>::failure(QStringLiteral("upload/ca_file %1 cannot be read").arg(caFile));
    server.caFile = caFile;
    return server;
}

void StationUploads::atStart(MulBase& host) {
    // Sends only when entries are left in the queue, and shows the operator no dialogs.
    if (!queue_.pending().isEmpty()) trySend(host, false);
}

void StationUploads::sessionEnded(MulBase& host, const SessionFiles& files, std::function<void()> done) {
    const std::vector<upload::File> encoded = upload::filesOf(files);
    const ErrorOr<QString> queued = queue_.add(host.sessionMarker(), encoded);
    if (queued) {
        // The operator hears the outcome. done runs after the send, or at once if a send is
        // already running.
        trySend(host, true, std::move(done));
        return;
    }
    // A data folder that takes nothing more: the files go straight from memory, once.
    host.Log(QStringLiteral("The session's files could not be queued for upload (%1): sent once from memory.").arg(queued.error()));
    // The work copies the server, marker, files and folder, and uses nothing of this object.
    run_([server = server_, marker = host.sessionMarker(), encoded, dataDir = dataDir_] {
             return upload::transmit(server, marker, encoded, dataDir);
         },
         [this, &host, done = std::move(done)](const upload::Report& r) {
             report(host, r, true);
             if (done) done();
         });
}

void StationUploads::packaged(MulBase& host, const QString& packagePath, const QString& marker) {
    // Without a marker, the owner is the package's file name minus its last suffix: ann.smith.zip
    // gives ann.smith.
    const QString owner = marker.isEmpty() ? QFileInfo(packagePath).completeBaseName() : marker;
    const QString sealedName = subjectFileName(owner) + QLatin1String(package::SealedSuffix);
    // The callback seals the package into the new entry's folder. A sealing failure fails the add,
    // and on success the returned list names the one file written.
    const ErrorOr<QString> queued = queue_.add(owner, {}, [&](const QDir& entry) -> ErrorOr<QStringList> {
        if (auto sealed = package::sealFile(packagePath, entry.filePath(sealedName), publicKey_); !sealed)
            return ErrorOr<QStringList>::failure(sealed.error());
        return QStringList{sealedName};
    });
    if (!queued) {
        host.Log(QStringLiteral("The sealed package of %1 could not be queued for upload: %2").arg(owner, queued.error()));
        return;
    }
    host.Log(QStringLiteral("Sealed package \"%1\" queued for upload.").arg(sealedName));
    trySend(host, false);
}

void StationUploads::betweenSteps(MulBase& host) {
    if (retryMs_ <= 0 || busy_) return;
    const qint64 now = host.scheduler().nowMs();
    // With retryMs_ 900000 and a last try at 10000, calls up to 909999 return here, and from
    // 910000 on the queue is checked.
    if (lastTryMs_ && now - *lastTryMs_ < retryMs_) return;
    if (!lastTryMs_) {
        lastTryMs_ = now;  // the first few minutes count from here
        return;
    }
    // An empty queue still restarts the clock, so the next check waits a full interval as well.
    if (queue_.pending().isEmpty()) {
        lastTryMs_ = now;
        return;
    }
    trySend(host, false);
}

void StationUploads::trySend(MulBase& host, bool tellOperator, std::function<void()> done) {
    if (busy_) {
        // The queue is being sent now; it goes round once more when that ends.
        again_ = true;
        againTellsOperator_ = againTellsOperator_ || tellOperator;
        // done is called now, not when the repeated round ends.
        if (done) done();
        return;
    }
    busy_ = true;
    lastTryMs_ = host.scheduler().nowMs();
    run_(
        [server = server_, dataDir = dataDir_] {
            // A fresh Queue on the same folder does the sending, so the work touches no member of
            // this object.
            return upload::Queue(dataDir).send(server);
        },
        [this, &host, tellOperator, done = std::move(done)](const upload::Report& r) {
            busy_ = false;
            // The interval restarts when the send finishes, so a long send does not shorten the
            // wait before the next retry.
            lastTryMs_ = host.scheduler().nowMs();
            report(host, r, tellOperator);
            if (done) done();
            // exchange clears both flags before sending again, so requests that arrive during the
            // new round set them afresh. The repeat tells the operator if any request it stands
            // for asked to.
            if (std::exchange(again_, false)) trySend(host, std::exchange(againTellsOperator_, false));
        });
}

void StationUploads::report(MulBase& host, const upload::Report& r, bool tellOperator) {
    for (const QString& line : r.sessionLogLines) host.Log(QStringLiteral("Upload: ") + line);
    // Log lines are always written. Dialogs appear only when tellOperator is set, one message box
    // per operator message.
    if (!tellOperator) return;
    for (const QString& text : r.operatorMessages)
        host.dialogs().message(text, QString(), MessageIcon::None, MessageButtons::Ok);
}
