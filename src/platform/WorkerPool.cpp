#include "platform/WorkerPool.h"

#include <deque>
#include <mutex>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace kova {

namespace {

// Shortcut runs at the same time before the next waits for one to end.
constexpr int longRunThreads = 16;

// Tasks in order, with the lock that hands them from one thread to another.
class TaskQueue {
  public:
    // True when the queue was empty before.
    bool push(WorkerPool::Task task) {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        return m_tasks.size() == 1;
    }

    WorkerPool::Task pop() {
        const std::lock_guard lock(m_mutex);
        if (m_tasks.empty()) {
            return {};
        }
        WorkerPool::Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        return task;
    }

    std::deque<WorkerPool::Task> takeAll() {
        std::deque<WorkerPool::Task> tasks;
        const std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
        return tasks;
    }

  private:
    std::mutex m_mutex;
    std::deque<WorkerPool::Task> m_tasks;
};

TaskQueue& backgroundTasks(WorkerPool::Lane lane) {
    static TaskQueue requests;
    static TaskQueue longRuns;
    return lane == WorkerPool::Lane::requests ? requests : longRuns;
}

// Long runs may still be going when the program ends; their pool is never destroyed, so
// that ending does not wait for them.
QThreadPool& longRunPool() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(longRunThreads);
        return made;
    }();
    return *pool;
}

TaskQueue& mainThreadTasks() {
    static TaskQueue queue;
    return queue;
}

// What each pool thread runs: one task of ours. Qt's pool gets a plain function and no data.
template <WorkerPool::Lane lane>
void runOneBackgroundTask() {
    if (WorkerPool::Task task = backgroundTasks(lane).pop()) {
        task();
    }
}

void runMainThreadTasks() {
    for (WorkerPool::Task& task : mainThreadTasks().takeAll()) {
        task();
        task = nullptr;  // released here, before the next one runs
    }
}

}  // namespace

void WorkerPool::run(Lane lane, Task task) {
    backgroundTasks(lane).push(std::move(task));
    if (lane == Lane::requests) {
        QThreadPool::globalInstance()->start(&runOneBackgroundTask<Lane::requests>);
    } else {
        longRunPool().start(&runOneBackgroundTask<Lane::longRuns>);
    }
}

void WorkerPool::postToMainThread(Task task) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    // One queued call drains everything posted until it runs.
    if (mainThreadTasks().push(std::move(task))) {
        QMetaObject::invokeMethod(application, &runMainThreadTasks, Qt::QueuedConnection);
    }
}

}  // namespace kova
