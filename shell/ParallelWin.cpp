// The workers' lock and signal on Windows (shell/Parallel.h): the system's slim reader/
// writer lock and condition variable, which wake just the waiter asked for and, under
// Wine, wait in the process itself instead of at the Wine server.
#include "shell/Parallel.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "the lock and the signal keep the system's objects in one pointer each");

static PSRWLOCK SRW_OF(void*& state) { return reinterpret_cast<PSRWLOCK>(&state); }
static PCONDITION_VARIABLE CONDITION_OF(void*& state) { return reinterpret_cast<PCONDITION_VARIABLE>(&state); }

void WORK_LOCK::lock() { AcquireSRWLockExclusive(SRW_OF(srw_)); }
void WORK_LOCK::unlock() { ReleaseSRWLockExclusive(SRW_OF(srw_)); }

void WORK_SIGNAL::WAIT_ONCE(WORK_LOCK& held) {
    // with no time-out it returns only when woken (or spuriously): the lock is held again
    SleepConditionVariableSRW(CONDITION_OF(condition_), SRW_OF(held.srw_), INFINITE, 0);
}
void WORK_SIGNAL::NOTIFY_ONE() { WakeConditionVariable(CONDITION_OF(condition_)); }
void WORK_SIGNAL::NOTIFY_ALL() { WakeAllConditionVariable(CONDITION_OF(condition_)); }
