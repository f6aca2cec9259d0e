#pragma once

#include <functional>
#include <type_traits>

namespace kova {

// Blocking work (file reads, icon drawing, shortcut runs) on Qt's thread pools, and the
// way back to the main thread. Tasks and results are handed over through queues of our own,
// guarded by std::mutex, so that the thread sanitizer sees every hand-over: the system's Qt is
// not built for the sanitizer and the locks inside QThreadPool and the event queue are
// invisible to it. Qt's pool is kept because Qt's own image code knows not to spread its work
// over more threads when it already runs on one of them.
class WorkerPool {
  public:
    using Task = std::function<void()>;

    // Work that ends quickly (the phone's requests: icons, listings, file chunks) and work
    // that may take minutes (shortcut runs) go to separate pools, so that requests never wait
    // behind long runs.
    enum class Lane { requests, longRuns };

    WorkerPool() = delete;

    static void run(Task task) { run(Lane::requests, std::move(task)); }
    static void run(Lane lane, Task task);

    // Runs `work` on a pool thread, then `finish(result)` on the main thread as a new task.
    // `work` is released on the pool thread as soon as it returns; the result and `finish`
    // are released on the main thread.
    template <typename Work, typename Finish>
    requires(!std::is_same_v<Work, Lane>) static void run(Work work, Finish finish) {
        run(Lane::requests, std::move(work), std::move(finish));
    }
    template <typename Work, typename Finish>
    static void run(Lane lane, Work work, Finish finish) {
        run(lane, Task{[work = std::move(work), finish = std::move(finish)]() mutable {
                // `work` and what it holds go away here, before the result is handed on.
                auto result = [&] {
                    Work once = std::move(work);
                    return once();
                }();
                postToMainThread(
                    [finish = std::move(finish), result = std::move(result)]() mutable {
                        finish(std::move(result));
                    });
            }});
    }

    // Queues `task` to run on the main thread as a new task, after those queued before it.
    // Dropped when no application object exists.
    static void postToMainThread(Task task);
};

}  // namespace kova
