// Benchmarks of the Raman library search follow.
