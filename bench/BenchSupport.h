// bench/BenchSupport.h
//
// The old names of the pairing helper, kept only for the code-load benchmark until it includes
// bench/PairedRuns.h itself: MeasureBest records a run's median under `name` (Measure) and Best gives the median
// over the rounds (MedianSeconds). No other benchmark includes this file; new ones use bench/PairedRuns.h.
#pragma once
#include <optional>
#include <string>

#include "bench/PairedRuns.h"

namespace Vorex::Bench {

template <class Work> void MeasureBest(benchmark::State& state, const std::string& name, Work work) {
    Measure(state, name, std::move(work));
}

inline std::optional<double> Best(const std::string& name) {
    return MedianSeconds(name);
}

} // namespace Vorex::Bench
