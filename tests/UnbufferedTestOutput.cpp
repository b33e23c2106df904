// Linked into every test program of the Windows build: its output goes to a pipe, which
// the C runtime buffers whole, so a test that crashes or hangs until it is stopped would
// leave no line of what it did. Written at once, every line up to the fault stays.
#include <cstdio>

namespace {
const bool UNBUFFERED = (std::setvbuf(stdout, nullptr, _IONBF, 0), std::setvbuf(stderr, nullptr, _IONBF, 0), true);
}
