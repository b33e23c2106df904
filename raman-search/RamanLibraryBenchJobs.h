// The jobs of the Raman library benchmark, shared by the native benchmark and the Windows
// program it starts under Wine: each job runs on a library folder that is already there
// and prints its figures as name=value pairs on one line.
#pragma once
#include <random>
#include <string>

// A synthetic reference spectrum like the examples: a few bands on a sloping, noisy
// background, 100 to 2,000 cm-1 in steps of about 1 cm-1.
std::string BENCH_REFERENCE_TEXT(std::mt19937& rng, int entry);

// Runs one job on the program folder (which holds SearchRecords/RamanLib): compile,
// search (the first search and the median of repeat ones), peers (the bare parse of the
// fast and slow files and a prepared float32 matrix-vector product), repeat (repeat
// searches only, for a profiler), exam, bareread (every reference file read whole by one
// thread), stages (listing, reading the reference files on one and two threads, reading
// the fast and slow files, each timed alone), floor (the exam's pairs scored by a plain
// multiply-add loop on all cores).
// 2 for an unknown job.
int RUN_BENCH_JOB(const std::string& job, const std::string& program_folder);
