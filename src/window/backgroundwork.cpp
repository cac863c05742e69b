/*
 * Runs work on low-priority threads made by QThread::create, either behind a modal wait window
 * until the thread ends or as listed background jobs whose finish is handled on the interface
 * thread.
 */
#include "backgroundwork.h"
#include "modal.h"

#include "sessionforms.h"

#include <QThread>
#include <algorithm>

void runBehindWaitWindow(TWaitWindow& window, const QString& text, std::function<void()> work) {
    QThread* thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, &window, [&window] { window.done(QDialog::Accepted); });
    window.setText(text);
    // The finished connection exists before start, so the end cannot be missed; the loop below
    // shows the window again if it closes while the thread still runs, and the queued finished
    // signal closes the last round.
    thread->start(QThread::LowPriority);
    // The wait window cannot be closed by the operator while the work runs.
    window.setWindowFlag(Qt::WindowCloseButtonHint, false);
    while (!thread->isFinished()) runModal(window);
    thread->wait();
    delete thread;
}

BackgroundJobs::~BackgroundJobs() {
    for (QThread* t : threads_) {
        t->wait();
        delete t;
    }
}

void BackgroundJobs::start(std::function<void()> work, std::function<void()> done) {
    QThread* thread = QThread::create(std::move(work));
    threads_.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread, done = std::move(done)] {
        // The thread leaves threads_ before deleteLater, so the destructor never waits on or
        // deletes a thread already handed over for deletion.
        threads_.erase(std::remove(threads_.begin(), threads_.end(), thread), threads_.end());
        thread->wait();
        thread->deleteLater();
        if (done) done();
    });
    thread->start(QThread::LowPriority);
}
