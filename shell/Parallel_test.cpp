#include "shell/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(Parallel, WorkOnAllCoresJoinsEveryThreadAndPassesOnTheFirstFailure) {
    EXPECT_THROW(RUN_ON_ALL_CORES(1000, [&](std::size_t t) {
                     if (t == 37) throw std::runtime_error("task 37");
                     std::this_thread::sleep_for(std::chrono::microseconds(200));
                 }),
                 std::runtime_error);
    // How many tasks start after the failure depends on when its thread is scheduled (all
    // of them, on a loaded machine): only the first failure and the joins are asserted.
    std::vector<int> done(500, 0);
    RUN_ON_ALL_CORES(done.size(), [&](std::size_t t) { done[t] = 1; });
    EXPECT_EQ(std::count(done.begin(), done.end(), 1), 500);
}

TEST(Parallel, WorkOnAllCoresKeepsOneSetOfThreadsAndNeverWaitsForABusyOne) {
    // many calls run on the same few threads: none is started per call
    std::mutex lock;
    std::set<std::thread::id> seen;
    for (int call = 0; call < 200; ++call)
        RUN_ON_ALL_CORES(16, [&](std::size_t) {
            const std::lock_guard<std::mutex> hold(lock);
            seen.insert(std::this_thread::get_id());
        });
    EXPECT_LE(seen.size(), WORKER_COUNT() + 1);
    // calls from inside tasks and from several threads at once, while every worker may be
    // busy: each still does all its tasks
    std::atomic<int> inner{0};
    auto nested = [&] {
        RUN_ON_ALL_CORES(40, [&](std::size_t) { RUN_ON_ALL_CORES(25, [&](std::size_t) { ++inner; }); });
    };
    std::vector<std::thread> callers;
    for (int k = 0; k < 3; ++k) callers.emplace_back(nested);
    nested();
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(inner.load(), 4 * 40 * 25);
}

TEST(Parallel, BackgroundJobIsDoneOnceAndPassesOnItsFailure) {
    for (int k = 0; k < 100; ++k) {   // taken by a worker, or by the waiting caller itself
        int runs = 0;
        BACKGROUND_JOB job([&] { ++runs; });
        job.WAIT();
        EXPECT_EQ(runs, 1);
    }
    BACKGROUND_JOB failing([] { throw std::runtime_error("read failed"); });
    EXPECT_THROW(failing.WAIT(), std::runtime_error);
    // left without a wait: the job is done, or dropped, before the caller's data go
    for (int k = 0; k < 100; ++k) {
        int runs = 0;
        { BACKGROUND_JOB left([&] { ++runs; }); }
        EXPECT_LE(runs, 1);
    }
}

TEST(Parallel, WorkLockAndSignalHandWorkOverAndWakeEveryWaiter) {
    // increments under the lock from several threads are never lost
    WORK_LOCK lock;
    WORK_SIGNAL signal;
    long counted = 0;
    {
        std::vector<std::thread> adders;
        for (int t = 0; t < 4; ++t)
            adders.emplace_back([&] {
                for (int k = 0; k < 20000; ++k) {
                    const std::lock_guard<WORK_LOCK> hold(lock);
                    ++counted;
                }
            });
        for (std::thread& t : adders) t.join();
    }
    EXPECT_EQ(counted, 80000);
    // a ball passed to and fro: each side waits for its turn, woken by one notify
    int turn = 0, passes = 0;
    std::thread other([&] {
        for (int k = 0; k < 500; ++k) {
            std::unique_lock<WORK_LOCK> hold(lock);
            signal.WAIT(hold, [&] { return turn == 1; });
            turn = 0;
            ++passes;
            signal.NOTIFY_ONE();
        }
    });
    for (int k = 0; k < 500; ++k) {
        std::unique_lock<WORK_LOCK> hold(lock);
        signal.WAIT(hold, [&] { return turn == 0; });
        turn = 1;
        signal.NOTIFY_ONE();
    }
    other.join();
    EXPECT_EQ(passes, 500);
    // one NOTIFY_ALL wakes every thread waiting
    bool open = false;
    int through = 0;
    std::vector<std::thread> waiters;
    for (int t = 0; t < 6; ++t)
        waiters.emplace_back([&] {
            std::unique_lock<WORK_LOCK> hold(lock);
            signal.WAIT(hold, [&] { return open; });
            ++through;
        });
    {
        const std::lock_guard<WORK_LOCK> hold(lock);
        open = true;
    }
    signal.NOTIFY_ALL();
    for (std::thread& t : waiters) t.join();
    EXPECT_EQ(through, 6);
}

TEST(Parallel, SplitAtCutsGivesRisingBoundsWhereCutsAreAllowed) {
    // cuts allowed at multiples of 10 only
    auto tens = [](std::size_t at) { return at / 10 * 10; };
    EXPECT_EQ(SPLIT_AT_CUTS(100, 4, tens), (std::vector<std::size_t>{0, 20, 50, 70, 100}));
    // two wishes that fall before the same cut give one part
    EXPECT_EQ(SPLIT_AT_CUTS(24, 8, tens), (std::vector<std::size_t>{0, 10, 20, 24}));
    // no cut point, one part; nothing, no part
    EXPECT_EQ(SPLIT_AT_CUTS(100, 8, [](std::size_t) { return std::size_t{0}; }), (std::vector<std::size_t>{0, 100}));
    EXPECT_EQ(SPLIT_AT_CUTS(0, 8, tens), (std::vector<std::size_t>{0}));
    EXPECT_EQ(SPLIT_AT_CUTS(100, 1, tens), (std::vector<std::size_t>{0, 100}));
    // a cut at the end itself is no part of its own
    EXPECT_EQ(SPLIT_AT_CUTS(30, 2, [](std::size_t) { return std::size_t{30}; }), (std::vector<std::size_t>{0, 30}));
}

}  // namespace
