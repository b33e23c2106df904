// The part of Google Benchmark's interface that our benchmarks use, for the Windows
// build (the library is not built for mingw): the same benchmark sources then build as
// Windows programs and run under Wine, with the same options for a brief run
// (--benchmark_min_time=<seconds>[s], --benchmark_filter=<text>). Figures are printed as
// Google Benchmark prints them: time per iteration and the counters.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

class Counter {
  public:
    enum Flags : unsigned {
        kDefaults = 0,
        kIsRate = 1u << 0,
        kAvgThreads = 1u << 1,
        kIsIterationInvariant = 1u << 2,
        kAvgIterations = 1u << 3,
        kInvert = 1u << 4,
        kIsIterationInvariantRate = kIsRate | kIsIterationInvariant,
    };
    Counter(double v = 0.0, Flags f = kDefaults) : value(v), flags(f) {}
    operator double() const { return value; }
    double value;
    Flags flags;
};
inline Counter::Flags operator|(Counter::Flags a, Counter::Flags b) {
    return static_cast<Counter::Flags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

class State {
  public:
    // what `for (auto _ : state)` gets: a type of its own, so that the unused loop
    // variable draws no warning
    struct VALUE {
        ~VALUE() {}
    };
    struct Iterator {
        std::int64_t left;
        bool operator!=(const Iterator&) const { return left > 0; }
        void operator++() { --left; }
        VALUE operator*() const { return {}; }
    };
    State(std::vector<std::int64_t> args, std::int64_t iterations) : args_(std::move(args)), iterations_(iterations) {}
    Iterator begin();
    Iterator end() { return Iterator{0}; }
    std::int64_t range(std::size_t k = 0) const { return k < args_.size() ? args_[k] : 0; }
    std::int64_t iterations() const { return iterations_; }
    void SetIterationTime(double seconds) { manual_seconds_ += seconds; }
    void SetLabel(const std::string& label) { label_ = label; }
    std::map<std::string, Counter> counters;

    // for the runner
    double MANUAL_SECONDS() const { return manual_seconds_; }
    double STARTED() const { return started_; }
    const std::string& LABEL() const { return label_; }

  private:
    std::vector<std::int64_t> args_;
    std::int64_t iterations_;
    double manual_seconds_ = 0.0, started_ = 0.0;
    std::string label_;
};

namespace internal {
class Benchmark {
  public:
    Benchmark(std::string name, std::function<void(State&)> fn) : name_(std::move(name)), fn_(std::move(fn)) {}
    Benchmark* Arg(std::int64_t a) {
        args_.push_back({a});
        return this;
    }
    Benchmark* Args(const std::vector<std::int64_t>& a) {
        args_.push_back(a);
        return this;
    }
    // every combination of one value from each list, the first list's changing fastest
    Benchmark* ArgsProduct(const std::vector<std::vector<std::int64_t>>& lists) {
        std::size_t total = lists.empty() ? 0 : 1;
        for (const auto& l : lists) total *= l.size();
        std::vector<std::size_t> at(lists.size(), 0);
        for (std::size_t n = 0; n < total; ++n) {
            std::vector<std::int64_t> a;
            for (std::size_t j = 0; j < lists.size(); ++j) a.push_back(lists[j][at[j]]);
            args_.push_back(a);
            for (std::size_t j = 0; j < lists.size() && ++at[j] == lists[j].size(); ++j) at[j] = 0;
        }
        return this;
    }
    Benchmark* ArgNames(const std::vector<std::string>& names) {
        arg_names_ = names;
        return this;
    }
    Benchmark* Unit(TimeUnit u) {
        unit_ = u;
        return this;
    }
    Benchmark* Iterations(std::int64_t n) {
        iterations_ = n;
        return this;
    }
    Benchmark* UseManualTime() {
        manual_ = true;
        return this;
    }
    Benchmark* UseRealTime() { return this; }
    void RUN(double min_time) const;
    const std::string& NAME() const { return name_; }

  private:
    std::string name_;
    std::function<void(State&)> fn_;
    std::vector<std::vector<std::int64_t>> args_;
    std::vector<std::string> arg_names_;
    TimeUnit unit_ = kNanosecond;
    std::int64_t iterations_ = 0;
    bool manual_ = false;
};
}  // namespace internal

internal::Benchmark* RegisterBenchmark(const char* name, std::function<void(State&)> fn);
void Initialize(int* argc, char** argv);
bool ReportUnrecognizedArguments(int argc, char** argv);
std::size_t RunSpecifiedBenchmarks();
void Shutdown();

template <class T>
inline void DoNotOptimize(T&& value) {
    asm volatile("" : : "g"(&value) : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

}  // namespace benchmark

#define VX_BENCHMARK_JOIN2(a, b) a##b
#define VX_BENCHMARK_JOIN(a, b) VX_BENCHMARK_JOIN2(a, b)
#define BENCHMARK(...)                                                                                  \
    static ::benchmark::internal::Benchmark* VX_BENCHMARK_JOIN(vx_benchmark_, __LINE__) [[maybe_unused]] = \
        ::benchmark::RegisterBenchmark(#__VA_ARGS__, __VA_ARGS__)
#define BENCHMARK_MAIN()                                \
    int main(int argc, char** argv) {                   \
        ::benchmark::Initialize(&argc, argv);           \
        ::benchmark::RunSpecifiedBenchmarks();          \
        ::benchmark::Shutdown();                        \
        return 0;                                       \
    }
