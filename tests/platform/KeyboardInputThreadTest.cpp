#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/KeyboardInputThread.h"

namespace kova {
namespace {

using namespace std::chrono_literals;

// Counts what it posts, from whichever thread; every post takes a while, like a real one.
class CountingPoster : public KeyboardPoster {
  public:
    bool postKey(quint16, quint64, bool) override { return count(); }
    bool postModifier(quint16, bool) override { return count(); }
    bool postMediaKey(int, bool) override { return count(); }
    bool postText(std::u16string_view) override { return count(); }
    void pause(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }

    std::atomic<int> posts = 0;

  private:
    bool count() {
        ++posts;
        return true;
    }
};

TEST(KeyboardInputThread, JobsRunOneAfterAnotherInOrderOffTheCallersThread) {
    CountingPoster poster;
    std::promise<void> firstMayEnd;
    std::vector<int> order;  // written by the input thread only
    std::promise<std::vector<int>> done;
    std::thread::id jobThread;
    {
        KeyboardInputThread input(poster);
        input.post([&, mayEnd = firstMayEnd.get_future().share()](KeyboardPoster&) {
            jobThread = std::this_thread::get_id();
            mayEnd.wait();
            order.push_back(1);
        });
        for (int job = 2; job <= 5; ++job) {
            input.post([&order, job](KeyboardPoster&) { order.push_back(job); });
        }
        input.post([&](KeyboardPoster&) { done.set_value(order); });
        // The first job is still waiting: posting never waited for it.
        firstMayEnd.set_value();
        auto finished = done.get_future();
        ASSERT_EQ(finished.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(finished.get(), (std::vector<int>{1, 2, 3, 4, 5}));
    }
    EXPECT_NE(jobThread, std::this_thread::get_id());
}

// Ending the thread during a long text: the job's posts fail from then on, so it stops at its
// next chunk, and the jobs behind it never run.
TEST(KeyboardInputThread, StoppingEndsTheRunningJobAndDropsTheRest) {
    CountingPoster poster;
    std::promise<void> started;
    std::atomic<bool> laterJobRan = false;
    std::atomic<int> postsAfterFailure = 0;
    auto input = std::make_unique<KeyboardInputThread>(poster);
    input->post([&](KeyboardPoster& keyboard) {
        started.set_value();
        for (int chunk = 0; chunk < 10'000; ++chunk) {  // 80 s if nothing stopped it
            if (!keyboard.postText(u"abc")) {
                postsAfterFailure += keyboard.postText(u"abc") ? 1 : 0;
                return;
            }
            keyboard.pause(8ms);
        }
    });
    input->post([&](KeyboardPoster&) { laterJobRan = true; });
    started.get_future().wait();

    input.reset();
    EXPECT_FALSE(laterJobRan);
    EXPECT_EQ(postsAfterFailure, 0);
    EXPECT_LT(poster.posts, 10'000);
}

// A poster that waits for the user inside a post (the portal's question) until interrupted.
class WaitingPoster : public CountingPoster {
  public:
    bool postKey(quint16, quint64, bool) override {
        waiting.set_value();
        while (!interrupted.load()) {
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    void interrupt() override { interrupted.store(true); }
    void threadEnding() override { endedOn = std::this_thread::get_id(); }

    std::promise<void> waiting;
    std::atomic<bool> interrupted = false;
    std::thread::id endedOn;
};

TEST(KeyboardInputThread, StoppingInterruptsAPostThatWaitsAndEndsThePosterOnItsThread) {
    WaitingPoster poster;
    std::thread::id jobThread;
    {
        KeyboardInputThread input(poster);
        input.post([&](KeyboardPoster& keyboard) {
            jobThread = std::this_thread::get_id();
            (void)keyboard.postKey(8, 0, true);
        });
        ASSERT_EQ(poster.waiting.get_future().wait_for(10s), std::future_status::ready);
    }  // would wait forever without the interruption
    EXPECT_TRUE(poster.interrupted.load());
    EXPECT_EQ(poster.endedOn, jobThread);
}

}  // namespace
}  // namespace kova
