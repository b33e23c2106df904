#include "shell/Parallel.h"

#include <algorithm>
#include <deque>
#include <thread>
#include <utility>

#ifndef _WIN32
void WORK_LOCK::lock() { mutex_.lock(); }
void WORK_LOCK::unlock() { mutex_.unlock(); }

void WORK_SIGNAL::WAIT_ONCE(WORK_LOCK& held) {
    std::unique_lock<std::mutex> inner(held.mutex_, std::adopt_lock);
    condition_.wait(inner);
    inner.release();   // still held, by the caller's lock
}
void WORK_SIGNAL::NOTIFY_ONE() { condition_.notify_one(); }
void WORK_SIGNAL::NOTIFY_ALL() { condition_.notify_all(); }
#endif

namespace {

// The workers and their queue. Made once and never ended: the workers wait, idle, until
// the process ends (nothing is left to static destruction while they might run).
class WORKERS {
  public:
    WORKERS() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned k = 0; k < cores; ++k) {
            try {
                std::thread(&WORKERS::SERVE, this).detach();
                ++count_;
            } catch (...) {   // fewer workers: the callers do the rest themselves
                break;
            }
        }
    }
    bool POST(std::function<void()> job) {
        if (count_ == 0) return false;
        {
            const std::lock_guard<WORK_LOCK> hold(lock_);
            queue_.push_back(std::move(job));
        }
        ready_.NOTIFY_ONE();
        return true;
    }
    std::size_t COUNT() const { return count_; }

  private:
    void SERVE() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<WORK_LOCK> hold(lock_);
                ready_.WAIT(hold, [&] { return !queue_.empty(); });
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job();   // the jobs catch their own exceptions
        }
    }
    WORK_LOCK lock_;
    WORK_SIGNAL ready_;
    std::deque<std::function<void()>> queue_;
    std::size_t count_ = 0;
};

WORKERS& THE_WORKERS() {
    static WORKERS* const workers = new WORKERS;
    return *workers;
}

// One call of RUN_TASKS_ON_ALL_CORES, shared by the caller and the workers that help.
struct TASK_RUN {
    std::size_t TASKS = 0;
    void* WORK = nullptr;
    void (*CALL)(void*, std::size_t) = nullptr;
    std::atomic<std::size_t> NEXT{0};
    std::atomic<bool> FAILED{false};
    std::exception_ptr FIRST_FAILURE;
    std::atomic_flag FAILURE_TAKEN = ATOMIC_FLAG_INIT;
    WORK_LOCK LOCK;
    WORK_SIGNAL IDLE;
    bool CLOSED = false;   // the caller is done: helpers that start now leave the work alone
    int ACTIVE = 0;        // helpers at work
    void RUN() {
        try {
            for (std::size_t t = NEXT++; t < TASKS && !FAILED; t = NEXT++) CALL(WORK, t);
        } catch (...) {
            FAILED = true;
            if (!FAILURE_TAKEN.test_and_set()) FIRST_FAILURE = std::current_exception();
        }
    }
};

}  // namespace

bool POST_TO_WORKERS(std::function<void()> job) { return THE_WORKERS().POST(std::move(job)); }

std::size_t WORKER_COUNT() { return THE_WORKERS().COUNT(); }

std::size_t CORE_COUNT() { return std::max(1u, std::thread::hardware_concurrency()); }

void RUN_TASKS_ON_ALL_CORES(std::size_t tasks, void* work, void (*call)(void*, std::size_t)) {
    if (tasks == 0) return;
    const auto run = std::make_shared<TASK_RUN>();
    run->TASKS = tasks;
    run->WORK = work;
    run->CALL = call;
    const std::size_t helpers = std::min(WORKER_COUNT(), tasks - 1);
    for (std::size_t h = 0; h < helpers; ++h) {
        const bool posted = POST_TO_WORKERS([run] {
            {
                const std::lock_guard<WORK_LOCK> hold(run->LOCK);
                if (run->CLOSED) return;
                ++run->ACTIVE;
            }
            run->RUN();
            {
                const std::lock_guard<WORK_LOCK> hold(run->LOCK);
                --run->ACTIVE;
            }
            run->IDLE.NOTIFY_ALL();
        });
        if (!posted) break;
    }
    run->RUN();
    {
        std::unique_lock<WORK_LOCK> hold(run->LOCK);
        run->CLOSED = true;
        run->IDLE.WAIT(hold, [&] { return run->ACTIVE == 0; });
    }
    if (run->FIRST_FAILURE) std::rethrow_exception(run->FIRST_FAILURE);
}

void BACKGROUND_JOB::STATE::RUN() {
    try {
        JOB();
    } catch (...) {
        FAILURE = std::current_exception();
    }
    {
        const std::lock_guard<WORK_LOCK> hold(LOCK);
        DONE = true;
    }
    DONE_SIGNAL.NOTIFY_ALL();
}

BACKGROUND_JOB::BACKGROUND_JOB(std::function<void()> job) : state_(std::make_shared<STATE>()) {
    state_->JOB = std::move(job);
    const std::shared_ptr<STATE> state = state_;
    POST_TO_WORKERS([state] {
        if (!state->TAKEN.exchange(true)) state->RUN();
    });
}

BACKGROUND_JOB::~BACKGROUND_JOB() {
    if (waited_) return;
    // left without WAIT (an exception of the caller's): a job no worker has started is
    // dropped, one under way is waited for
    if (!state_->TAKEN.exchange(true)) return;
    std::unique_lock<WORK_LOCK> hold(state_->LOCK);
    state_->DONE_SIGNAL.WAIT(hold, [&] { return state_->DONE; });
}

void BACKGROUND_JOB::WAIT() {
    waited_ = true;
    if (!state_->TAKEN.exchange(true)) {   // no worker has it: done here
        state_->RUN();
    } else {
        std::unique_lock<WORK_LOCK> hold(state_->LOCK);
        state_->DONE_SIGNAL.WAIT(hold, [&] { return state_->DONE; });
    }
    if (state_->FAILURE) std::rethrow_exception(std::exchange(state_->FAILURE, nullptr));
}
