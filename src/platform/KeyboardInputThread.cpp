#include "platform/KeyboardInputThread.h"

namespace kova {

// What a job sees: the real poster until the thread stops, then a poster that makes nothing
// and does not wait, so a long text ends at its next chunk. The longest pause is a stroke's
// 120 ms, so stopping waits no longer than that and one post.
class KeyboardInputThread::StoppablePoster final : public KeyboardPoster {
  public:
    explicit StoppablePoster(KeyboardInputThread& thread) : m_thread(thread) {}

    bool postKey(quint16 keyCode, quint64 flags, bool keyDown) override {
        return !m_thread.stopping() && m_thread.m_poster.postKey(keyCode, flags, keyDown);
    }
    bool postModifier(quint16 keyCode, bool keyDown) override {
        return !m_thread.stopping() && m_thread.m_poster.postModifier(keyCode, keyDown);
    }
    bool postMediaKey(int code, bool keyDown) override {
        return !m_thread.stopping() && m_thread.m_poster.postMediaKey(code, keyDown);
    }
    bool postText(std::u16string_view chunk) override {
        return !m_thread.stopping() && m_thread.m_poster.postText(chunk);
    }
    std::u16string untypableCharacters(std::u16string_view text) override {
        return m_thread.m_poster.untypableCharacters(text);
    }
    void pause(std::chrono::milliseconds duration) override {
        if (!m_thread.stopping()) {
            m_thread.m_poster.pause(duration);
        }
    }

  private:
    KeyboardInputThread& m_thread;
};

KeyboardInputThread::KeyboardInputThread(KeyboardPoster& poster)
    : m_poster(poster), m_thread([this] { runJobs(); }) {}

KeyboardInputThread::~KeyboardInputThread() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_changed.notify_all();
    m_poster.interrupt();
    m_thread.join();
}

void KeyboardInputThread::post(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void KeyboardInputThread::runJobs() {
    StoppablePoster poster(*this);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                break;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(poster);
        job = nullptr;  // what it holds is released here, on this thread, before the next one
    }
    m_poster.threadEnding();
}

bool KeyboardInputThread::stopping() const {
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

}  // namespace kova
