#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/KeyboardPoster.h"

namespace kova {

// The one thread that posts keyboard events: jobs run there one after another, in the order
// they were handed in, each with the poster. Posting a long text takes seconds (the pauses are
// part of it); on this thread it holds up nothing but the keys queued behind it, and the main
// thread never waits for it.
//
// The poster is used on this thread only, from the first job to the last. When the thread
// stops, the job running ends early: its posts fail and its pauses are skipped.
class KeyboardInputThread {
  public:
    using Job = std::function<void(KeyboardPoster&)>;

    // `poster` must outlive this thread.
    explicit KeyboardInputThread(KeyboardPoster& poster);
    // Drops the jobs that have not started and waits for the running one to end.
    ~KeyboardInputThread();

    KeyboardInputThread(const KeyboardInputThread&) = delete;
    KeyboardInputThread& operator=(const KeyboardInputThread&) = delete;

    void post(Job job);

  private:
    class StoppablePoster;

    void runJobs();
    bool stopping() const;

    KeyboardPoster& m_poster;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;  // last: it starts once everything above is in place
};

}  // namespace kova
