#pragma once

#include <functional>

namespace kova {

// Blocking work (file reads, icon drawing, shortcut runs) on Qt's global thread pool, and the
// way back to the main thread. Tasks and results are handed over through queues of our own,
// guarded by std::mutex, so that the thread sanitizer sees every hand-over: the system's Qt is
// not built for the sanitizer and the locks inside QThreadPool and the event queue are
// invisible to it. Qt's pool is kept because Qt's own image code knows not to spread its work
// over more threads when it already runs on one of them.
class WorkerPool {
  public:
    using Task = std::function<void()>;

    WorkerPool() = delete;

    static void run(Task task);

    // Runs `work` on a pool thread, then `finish(result)` on the main thread as a new task.
    // `work` is released on the pool thread as soon as it returns; the result and `finish`
    // are released on the main thread.
    template <typename Work, typename Finish>
    static void run(Work work, Finish finish) {
        run([work = std::move(work), finish = std::move(finish)]() mutable {
            // `work` and what it holds go away here, before the result is handed on.
            auto result = [&] {
                Work once = std::move(work);
                return once();
            }();
            postToMainThread([finish = std::move(finish), result = std::move(result)]() mutable {
                finish(std::move(result));
            });
        });
    }

    // Queues `task` to run on the main thread as a new task, after those queued before it.
    // Dropped when no application object exists.
    static void postToMainThread(Task task);
};

}  // namespace kova
