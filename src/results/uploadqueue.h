#pragma once
// The station's upload queue: whatever is to go to the collection server waits in
// "outbox/" of the data folder until the server has taken every file of it, however many
// starts and tries that takes. Each entry is one folder holding copies of the files, the
// subject's folder on the server (".folder"), the files in their order (".files"), the
// names the server took them under (".sent") and how often it was tried (".tries"). A new
// entry is made under a temporary name and renamed into place, so an entry is whole or
// absent. Entries are tried oldest first; a fully sent entry moves to "sent/": nothing of
// a session is removed from the station by its upload.

#include "results/erroror.h"
#include "results/upload.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace upload {

class Queue {
public:
    explicit Queue(QString dataDir);

    // Queues `files` (and whatever `writeMore` writes into the new entry's folder, returning
    // the names it wrote, in order) for the server folder of `marker`. The entry's path, or
    // why it could not be made (nothing is then queued).
    using WriteMore = std::function<ErrorOr<QStringList>(const QDir& entry)>;
    ErrorOr<QString> add(const QString& marker, const std::vector<File>& files, const WriteMore& writeMore = {});

    // The entries still waiting, oldest first.
    QStringList pending() const;

    // Tries every waiting entry, oldest first, each try and each file noted in "ftp.log" and
    // the report. Stops at the first entry whose server cannot be reached. Only one send
    // runs at a time in the program; a second call meanwhile returns at once, empty.
    Report send(const Server& server);

    QString outbox() const;
    QString sentFolder() const;

private:
    QString dataDir_;
};

}  // namespace upload
