// main of the benchmarks that have none of their own (as benchmark_main gives natively).
#include "benchmark/benchmark.h"

BENCHMARK_MAIN();
