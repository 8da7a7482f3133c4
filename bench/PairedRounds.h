// bench/PairedRounds.h
//
// The paired rounds of the native benchmarks: every peer of a scenario runs once per round, in the same order
// each round, and the medians are compared, so load elsewhere on a shared machine mostly cancels out of the
// ratios. Each peer returns a sum of its output; sums that differ between peers are flagged in the print, so a
// peer that skipped work shows.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vorex::Bench {

inline constexpr int kRounds = 9;

using Clock = std::chrono::steady_clock;

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Per scenario: the median seconds and the output sum of each peer, and the work count for the per-item figure.
struct Scenario {
    std::map<std::string, double> medians;
    std::map<std::string, std::uint64_t> sums;
    double items = 1;
    std::string unit;
};

inline std::map<std::string, Scenario> g_scenarios;
inline std::vector<std::string> g_order;
// "scenario/peer" of peers whose output is not comparable (another hash function).
inline std::set<std::string> g_otherOutput;

using Peer = std::pair<std::string, std::function<std::uint64_t()>>;
using Timing = std::function<std::uint64_t(const std::function<std::uint64_t()>&, double&)>;

// Runs every peer once per round, in the same order each round, and records medians and sums.
inline void RunPaired(const std::string& scenario, double items, const std::string& unit,
                      const std::vector<Peer>& peers, const Timing& timed) {
    std::map<std::string, std::vector<double>> times;
    Scenario& s = g_scenarios[scenario];
    if (std::find(g_order.begin(), g_order.end(), scenario) == g_order.end())
        g_order.push_back(scenario);
    s.items = items;
    s.unit = unit;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& [name, run] : peers) {
            double seconds = 0;
            s.sums[name] = timed(run, seconds);
            times[name].push_back(seconds);
        }
    }
    for (auto& [name, t] : times)
        s.medians[name] = Median(t);
}

// Times the whole call.
inline std::uint64_t TimeWhole(const std::function<std::uint64_t()>& run, double& seconds) {
    const auto start = Clock::now();
    const std::uint64_t sum = run();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return sum;
}

// For peers that time only part of their call: the part's seconds, set by the peer.
inline double g_lastSeconds = 0;
inline std::uint64_t TimeInner(const std::function<std::uint64_t()>& run, double& seconds) {
    const std::uint64_t sum = run();
    seconds = g_lastSeconds;
    return sum;
}

inline double Ratio(const std::string& scenario, const std::string& ours, const std::string& peer) {
    const Scenario& s = g_scenarios.at(scenario);
    return s.medians.at(ours) / s.medians.at(peer);
}

inline void PrintScenario(const std::string& name) {
    const Scenario& s = g_scenarios.at(name);
    std::printf("\n%s (medians of %d paired rounds):\n", name.c_str(), kRounds);
    for (const auto& [peer, seconds] : s.medians) {
        const bool differs = !g_otherOutput.contains(name + "/" + peer) && s.sums.at(peer) != s.sums.begin()->second;
        std::printf("  %-26s %9.3f %-11s%s\n", peer.c_str(), seconds / s.items * 1e9, s.unit.c_str(),
                    differs ? "   OUTPUT DIFFERS" : "");
    }
}

// The ratio with a verdict against `goal` (ours / peer at most `goal`).
inline void PrintGoal(const std::string& scenario, const std::string& ours, const std::string& peer, double goal,
                      const char* goalText) {
    const double r = Ratio(scenario, ours, peer);
    std::printf("  %s / %s: %.3f  goal %s: %s\n", ours.c_str(), peer.c_str(), r, goalText,
                r <= goal ? "met" : "MISSED");
}

inline void PrintRatio(const std::string& scenario, const std::string& ours, const std::string& peer) {
    std::printf("  %s / %s: %.3f\n", ours.c_str(), peer.c_str(), Ratio(scenario, ours, peer));
}

} // namespace Vorex::Bench
