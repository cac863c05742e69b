#pragma once
// Work that must not hold up the interface thread (compression, uploads) runs on worker
// threads of its own, with the wait window telling the operator about it.

#include <QObject>
#include <functional>
#include <vector>

class QThread;
class TWaitWindow;

// Runs `work` on a worker thread while `window` shows `text` modally; returns once the work
// is done. The interface keeps painting and answering meanwhile.
void runBehindWaitWindow(TWaitWindow& window, const QString& text, std::function<void()> work);

// Jobs that run while the battery goes on: each on its own thread; `done` runs on the
// interface thread when it has ended. Destroying the object waits for jobs still running.
class BackgroundJobs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BackgroundJobs() override;
    void start(std::function<void()> work, std::function<void()> done);
    int running() const { return int(threads_.size()); }

private:
    std::vector<QThread*> threads_;
};
