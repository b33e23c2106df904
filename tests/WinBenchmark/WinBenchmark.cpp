#include "benchmark/benchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace benchmark {
namespace {

double NOW() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::unique_ptr<internal::Benchmark>>& REGISTERED() {
    static auto* list = new std::vector<std::unique_ptr<internal::Benchmark>>;   // never destroyed: used by static registrations
    return *list;
}

double MIN_TIME = 0.5;   // seconds each benchmark runs at the least
std::string FILTER;      // a benchmark runs when its name holds this text

const char* UNIT_NAME(TimeUnit u) {
    switch (u) {
    case kSecond: return "s";
    case kMillisecond: return "ms";
    case kMicrosecond: return "us";
    default: return "ns";
    }
}

double IN_UNIT(double seconds, TimeUnit u) {
    switch (u) {
    case kSecond: return seconds;
    case kMillisecond: return seconds * 1e3;
    case kMicrosecond: return seconds * 1e6;
    default: return seconds * 1e9;
    }
}

}  // namespace

State::Iterator State::begin() {
    started_ = NOW();
    return Iterator{iterations_};
}

void internal::Benchmark::RUN(double min_time) const {
    std::vector<std::vector<std::int64_t>> sets = args_;
    if (sets.empty()) sets.push_back({});
    for (const std::vector<std::int64_t>& a : sets) {
        std::string name = name_;
        for (std::size_t k = 0; k < a.size(); ++k)
            name += "/" + (k < arg_names_.size() ? arg_names_[k] + ":" : std::string()) + std::to_string(a[k]);
        if (!FILTER.empty() && name.find(FILTER) == std::string::npos) continue;
        // more iterations until the run lasts min_time (or the fixed count)
        std::int64_t n = iterations_ > 0 ? iterations_ : 1;
        for (;;) {
            State st(a, n);
            fn_(st);
            const double wall = NOW() - st.STARTED();
            const double seconds = manual_ ? st.MANUAL_SECONDS() : wall;
            if (iterations_ > 0 || wall >= min_time || n >= (std::int64_t{1} << 40)) {
                std::printf("%-50s %12.3f %s %12lld", name.c_str(), IN_UNIT(seconds / static_cast<double>(n), unit_),
                            UNIT_NAME(unit_), static_cast<long long>(n));
                for (const auto& [key, c] : st.counters) {
                    double v = c.value;
                    if (c.flags & Counter::kIsIterationInvariant) v *= static_cast<double>(n);
                    if (c.flags & Counter::kAvgIterations) v /= static_cast<double>(n);
                    if (c.flags & Counter::kIsRate) v /= seconds;
                    if (c.flags & Counter::kInvert) v = 1.0 / v;
                    std::printf(" %s=%g", key.c_str(), v);
                }
                if (!st.LABEL().empty()) std::printf(" %s", st.LABEL().c_str());
                std::printf("\n");
                std::fflush(stdout);
                break;
            }
            const double grow = wall > 0.0 ? 1.4 * min_time / wall : 10.0;
            n = static_cast<std::int64_t>(static_cast<double>(n) * std::min(std::max(grow, 1.5), 10.0)) + 1;
        }
    }
}

internal::Benchmark* RegisterBenchmark(const char* name, std::function<void(State&)> fn) {
    REGISTERED().push_back(std::make_unique<internal::Benchmark>(name, std::move(fn)));
    return REGISTERED().back().get();
}

// Takes the options it knows out of argv; the others stay for ReportUnrecognizedArguments.
void Initialize(int* argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0) MIN_TIME = std::atof(argv[i] + 21);   // "0.01" or "0.01s"
        else if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) FILTER = argv[i] + 19;
        else argv[kept++] = argv[i];
    }
    *argc = kept;
}

bool ReportUnrecognizedArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) std::fprintf(stderr, "%s: unrecognized argument '%s'\n", argv[0], argv[i]);
    return argc > 1;
}

std::size_t RunSpecifiedBenchmarks() {
    std::printf("%-50s %15s %12s\n", "Benchmark", "Time", "Iterations");
    for (const auto& b : REGISTERED()) b->RUN(MIN_TIME);
    return REGISTERED().size();
}

void Shutdown() {}

}  // namespace benchmark
