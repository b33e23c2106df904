// Work on all cores: one set of worker threads kept for the run, tasks handed to it, one
// job done beside the caller, and the split of a range into one part per core. Portable
// core (no windows.h).
//
// The workers are as many as the machine has cores, started on first use and kept, idle,
// for the rest of the run: work is handed to them instead of to fresh threads, whose
// start costs milliseconds under Wine. No job ever waits for a worker: whoever waits for
// work that no worker has taken yet does it itself.
//
// They wait and are woken through WORK_LOCK and WORK_SIGNAL: natively std::mutex and
// std::condition_variable; on Windows the system's slim lock and condition variable
// (ParallelWin.cpp). The C runtime's pthread ones there wake every waiting worker for one
// job, and each of their waits and wake-ups is a round trip to the Wine server, the one
// process that also opens every file: handing out a job's tasks slowed the reading of
// files beside it to half its speed.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A lock for std::lock_guard and std::unique_lock.
class WORK_LOCK {
  public:
    WORK_LOCK() = default;
    WORK_LOCK(const WORK_LOCK&) = delete;
    WORK_LOCK& operator=(const WORK_LOCK&) = delete;
    void lock();
    void unlock();

  private:
    friend class WORK_SIGNAL;
#ifdef _WIN32
    void* srw_ = nullptr;   // an SRWLOCK: one pointer, unlocked when zero
#else
    std::mutex mutex_;
#endif
};

// Waiting for a condition under a WORK_LOCK, and waking one or all of those waiting.
class WORK_SIGNAL {
  public:
    WORK_SIGNAL() = default;
    WORK_SIGNAL(const WORK_SIGNAL&) = delete;
    WORK_SIGNAL& operator=(const WORK_SIGNAL&) = delete;
    // Waits until ready() holds; held is locked before and after.
    template <class READY>
    void WAIT(std::unique_lock<WORK_LOCK>& held, READY ready) {
        while (!ready()) WAIT_ONCE(*held.mutex());
    }
    void NOTIFY_ONE();
    void NOTIFY_ALL();

  private:
    void WAIT_ONCE(WORK_LOCK& held);   // may return without a wake-up
#ifdef _WIN32
    void* condition_ = nullptr;   // a CONDITION_VARIABLE: one pointer, zero when made
#else
    std::condition_variable condition_;
#endif
};

// Hands job to the workers (it runs on one of them when one is free); false when there
// are none (no thread could be started): the job was not taken.
bool POST_TO_WORKERS(std::function<void()> job);
std::size_t WORKER_COUNT();
// The machine's cores (at least 1): how many parts work is split into.
std::size_t CORE_COUNT();

// One job done beside the caller by a worker. WAIT returns when it is done and throws
// again what it threw; when no worker has started it yet, WAIT does it on the calling
// thread. The destructor waits too (an exception is then dropped), so the job never
// outlives the caller's data.
class BACKGROUND_JOB {
  public:
    explicit BACKGROUND_JOB(std::function<void()> job);
    ~BACKGROUND_JOB();
    BACKGROUND_JOB(const BACKGROUND_JOB&) = delete;
    BACKGROUND_JOB& operator=(const BACKGROUND_JOB&) = delete;
    void WAIT();

  private:
    struct STATE {
        std::function<void()> JOB;
        std::atomic<bool> TAKEN{false};
        WORK_LOCK LOCK;
        WORK_SIGNAL DONE_SIGNAL;
        bool DONE = false;
        std::exception_ptr FAILURE;
        void RUN();
    };
    std::shared_ptr<STATE> state_;
    bool waited_ = false;
};

// Runs work(0) .. work(tasks - 1) on the worker threads and the calling thread, and
// returns when all are done. An exception of one task stops the handing out of further
// tasks and is thrown again here once no task runs any more, so no worker outlives the
// caller's data. Called from a task itself, it still ends: the caller does whatever the
// workers do not take.
void RUN_TASKS_ON_ALL_CORES(std::size_t tasks, void* work, void (*call)(void* work, std::size_t task));
template <class WORK>
void RUN_ON_ALL_CORES(std::size_t tasks, WORK work) {
    RUN_TASKS_ON_ALL_CORES(tasks, &work, [](void* w, std::size_t t) { (*static_cast<WORK*>(w))(t); });
}

// [0, size) split into up to `parts` pieces of about equal size, cut only where
// cut_before(at) allows: it gives a cut point at or before `at` (0 when there is none).
// The bounds rise strictly from 0 to size (just {0, size} when no cut is found; {0} for
// an empty range); piece k is [bounds[k], bounds[k + 1]).
template <class CUT>
std::vector<std::size_t> SPLIT_AT_CUTS(std::size_t size, std::size_t parts, CUT cut_before) {
    std::vector<std::size_t> bounds{0};
    if (size == 0) return bounds;
    for (std::size_t p = 1; p < parts; ++p) {
        const std::size_t cut = cut_before(size / parts * p);
        if (cut > bounds.back() && cut < size) bounds.push_back(cut);
    }
    bounds.push_back(size);
    return bounds;
}
