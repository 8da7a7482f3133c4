// bench/BenchSupport.h
//
// Shared by the comparison benchmarks: each iteration is timed by hand and the best one is kept per name,
// so one slow round on a shared machine does not decide a ratio printed at the end.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace Vorex::Bench {

inline std::map<std::string, double>& BestSeconds() {
    static std::map<std::string, double> best;
    return best;
}

// Runs `work` once per iteration, reports the manual time and records the best under `name`.
template <class Work> void MeasureBest(benchmark::State& state, const std::string& name, Work work) {
    double best = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    BestSeconds()[name] = best;
}

// The best time recorded under `name`, if that benchmark ran.
inline std::optional<double> Best(const std::string& name) {
    auto it = BestSeconds().find(name);
    if (it == BestSeconds().end())
        return std::nullopt;
    return it->second;
}

} // namespace Vorex::Bench
