#include "platform/linux/KeychainWorker.h"

#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <qt6keychain/keychain.h>

namespace kova {
namespace {

// At exit the thread is normally idle in its event loop, even with a job stuck (the job waits
// for a D-Bus answer, not on the thread), and stops at once; this only bounds the odd case.
constexpr int stopWaitMs = 1000;

std::mutex instanceMutex;
KeychainWorker* currentInstance = nullptr;

}  // namespace

struct KeychainWorker::Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    Outcome outcome;
};

KeychainWorker& KeychainWorker::instance() {
    const std::lock_guard lock(instanceMutex);
    if (!currentInstance) {
        currentInstance = new KeychainWorker;
        qAddPostRoutine(&KeychainWorker::stopInstance);
    }
    return *currentInstance;
}

KeychainWorker::KeychainWorker() : m_context(new QObject) {
    m_thread.setObjectName(QStringLiteral("kova-keychain"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

KeychainWorker::~KeychainWorker() {
    delete m_context;
}

void KeychainWorker::stopInstance() {
    KeychainWorker* worker = nullptr;
    {
        const std::lock_guard lock(instanceMutex);
        worker = std::exchange(currentInstance, nullptr);
    }
    if (!worker) {
        return;
    }
    worker->m_thread.quit();
    if (worker->m_thread.wait(QDeadlineTimer(stopWaitMs))) {
        delete worker;
    }
    // Otherwise the worker is left behind on purpose: destroying a running QThread aborts.
}

KeychainWorker::Outcome KeychainWorker::run(JobFactory makeJob, std::chrono::milliseconds limit) {
    if (m_abandoned.load() > 0) {
        return {};  // busy: an earlier job is still stuck in qtkeychain's queue
    }
    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        m_context, [this, pending, makeJob = std::move(makeJob)] { start(pending, makeJob); },
        Qt::QueuedConnection);

    std::unique_lock lock(pending->mutex);
    if (pending->done.wait_for(lock, limit, [&] { return pending->finished; })) {
        return pending->outcome;
    }
    pending->abandoned = true;
    ++m_abandoned;
    Outcome outcome;
    outcome.status = Outcome::Status::timedOut;
    return outcome;
}

void KeychainWorker::start(const std::shared_ptr<Pending>& pending, const JobFactory& makeJob) {
    QKeychain::Job* job = makeJob();
    QObject::connect(job, &QKeychain::Job::finished, m_context,
                     [this, pending](QKeychain::Job* finished) { finish(pending, finished); });
    job->start();
}

void KeychainWorker::finish(const std::shared_ptr<Pending>& pending, QKeychain::Job* job) {
    const std::lock_guard lock(pending->mutex);
    pending->finished = true;
    pending->outcome.status = Outcome::Status::finished;
    pending->outcome.error = job->error();
    pending->outcome.errorText = job->errorString();
    if (const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job)) {
        pending->outcome.data = read->binaryData();
    }
    if (pending->abandoned) {
        --m_abandoned;
    }
    pending->done.notify_all();
}

}  // namespace kova
