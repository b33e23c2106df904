// Linked into every test program of the Windows build, and run before its main.
//
// Its output goes to a pipe, which the C runtime buffers whole, so a test that crashes or
// hangs until it is stopped would leave no line of what it did. Written at once, every
// line up to the fault stays.
//
// scripts/wine-test-program.sh names a file in VX_TEST_STARTED: written here, it tells that
// the program got as far as its own code, so a failure without it ended in Wine's loader.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {
const bool UNBUFFERED = (std::setvbuf(stdout, nullptr, _IONBF, 0), std::setvbuf(stderr, nullptr, _IONBF, 0), true);

bool MARK_STARTED() {
    const char* mark = std::getenv("VX_TEST_STARTED");
    if (!mark || !*mark) return false;
    HANDLE f = CreateFileA(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot write the start mark %s (error %lu)\n", mark, GetLastError());
        return false;
    }
    CloseHandle(f);
    return true;
}
const bool STARTED = MARK_STARTED();
}  // namespace
