#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include "platform/WorkerPool.h"

namespace kova {
namespace {

bool processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

TEST(WorkerPool, WorkRunsInTheBackgroundAndTheResultComesBackOnTheMainThread) {
    QThread* workThread = nullptr;
    QThread* finishThread = nullptr;
    int answer = 0;
    WorkerPool::run(
        [&workThread] {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](int result) {
            finishThread = QThread::currentThread();
            answer = result;
        });
    ASSERT_TRUE(processEventsUntil([&] { return answer != 0; }));
    EXPECT_EQ(answer, 42);
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(finishThread, QCoreApplication::instance()->thread());
}

TEST(WorkerPool, WhatTheResultHoldsIsReleasedOnTheMainThreadAndWorkIsReleasedFirst) {
    struct Witness {
        explicit Witness(QThread** releasedOn) : releasedOn(releasedOn) {}
        ~Witness() { *releasedOn = QThread::currentThread(); }
        QThread** releasedOn;
    };
    QThread* workHeldReleasedOn = nullptr;
    QThread* resultReleasedOn = nullptr;
    bool finished = false;
    auto heldByWork = std::make_shared<Witness>(&workHeldReleasedOn);
    WorkerPool::run([held = std::move(heldByWork),
                     &resultReleasedOn] { return std::make_shared<Witness>(&resultReleasedOn); },
                    [&](std::shared_ptr<Witness>) {
                        finished = true;
                        // The work's captures were already gone when the result was handed on.
                        EXPECT_NE(workHeldReleasedOn, nullptr);
                    });
    ASSERT_TRUE(processEventsUntil([&] { return resultReleasedOn != nullptr; }));
    EXPECT_TRUE(finished);
    EXPECT_EQ(resultReleasedOn, QCoreApplication::instance()->thread());
}

TEST(WorkerPool, MainThreadTasksRunInTheOrderTheyWerePosted) {
    std::vector<int> order;
    std::vector<std::thread> posters;
    // Each poster keeps its own order; the main thread runs everything once.
    for (int poster = 0; poster < 4; ++poster) {
        posters.emplace_back([poster, &order] {
            for (int index = 0; index < 250; ++index) {
                WorkerPool::postToMainThread(
                    [&order, value = poster * 1000 + index] { order.push_back(value); });
            }
        });
    }
    for (std::thread& thread : posters) {
        thread.join();
    }
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 1000; }));
    std::vector<int> lastOfPoster(4, -1);
    for (const int value : order) {
        EXPECT_GT(value % 1000, lastOfPoster[value / 1000]);
        lastOfPoster[value / 1000] = value % 1000;
    }
}

// More long runs than the request pool has threads, all still running: a request is answered
// all the same.
TEST(WorkerPool, LongRunsNeverHoldUpRequests) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const int longRuns = QThreadPool::globalInstance()->maxThreadCount() + 1;
    std::atomic<int> longRunsEnded = 0;
    for (int i = 0; i < longRuns; ++i) {
        WorkerPool::run(WorkerPool::Lane::longRuns, [released, &longRunsEnded] {
            released.wait();
            ++longRunsEnded;
        });
    }
    bool answered = false;
    WorkerPool::run([] { return true; }, [&answered](bool result) { answered = result; });
    EXPECT_TRUE(processEventsUntil([&] { return answered; }));
    EXPECT_EQ(longRunsEnded, 0);
    release.set_value();
    EXPECT_TRUE(processEventsUntil([&] { return longRunsEnded == longRuns; }));
}

}  // namespace
}  // namespace kova
