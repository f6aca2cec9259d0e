#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QThread>

namespace QKeychain {
class Job;
}

namespace kova {

// The one thread on which every qtkeychain job of the process runs, with an event loop of its
// own: the library finishes jobs from callbacks of that loop (libsecret answers through the
// thread's GLib context), so a caller can wait for the answer without running its own event
// loop. The caller waits at most its time limit.
//
// One thread for the whole process, not one per store: qtkeychain runs jobs one at a time
// through a process-wide queue that belongs to the thread of the very first job. Jobs started
// from a second thread would finish there, but the queue would never hear of it once the
// first thread had ended, and every later job would wait forever.
//
// A job whose caller gave up still holds that queue. Until it ends, further calls fail at once
// instead of queueing behind it. The thread is stopped when the QCoreApplication goes away,
// waiting a moment at most; a thread that does not stop then is left to the end of the
// process rather than waited for.
class KeychainWorker {
  public:
    struct Outcome {
        enum class Status { finished, timedOut, busy };
        Status status = Status::busy;
        int error = 0;  // QKeychain::Error when finished
        QString errorText;
        QByteArray data;  // what a read job found
    };

    // Makes a job on the worker thread; the worker starts it and waits for it to finish.
    using JobFactory = std::function<QKeychain::Job*()>;

    // The process's worker, started on first use. Needs a QCoreApplication.
    static KeychainWorker& instance();

    Outcome run(JobFactory makeJob, std::chrono::milliseconds limit);

  private:
    struct Pending;

    KeychainWorker();
    ~KeychainWorker();
    static void stopInstance();

    void start(const std::shared_ptr<Pending>& pending, const JobFactory& makeJob);
    void finish(const std::shared_ptr<Pending>& pending, QKeychain::Job* job);

    QThread m_thread;
    QObject* m_context;  // lives in m_thread
    std::atomic<int> m_abandoned{0};
};

}  // namespace kova
