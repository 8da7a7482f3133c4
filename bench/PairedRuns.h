// bench/PairedRuns.h
//
// The one pairing helper of the benchmarks, for a shared, loaded machine: every figure is a ratio of paired,
// alternating runs, given as a median with its spread, never a best-of. Three shapes of the same rule:
//   - Pairs: ours and one peer, one of each per round (A B A B ...), the ratio taken inside each round (ours /
//     peer of the same round) and printed as the median of those ratios with their min-max and 90th percentile,
//     beside each side's median (min-max) and the load average the rounds ran under.
//   - Rounds of a Google Benchmark program (Measure, RunRounds): the program's registered benchmarks run once per
//     round, in registration order each round, so each benchmark's samples pair with its peers' of the same
//     round; a sample is the median iteration of one run, and MedianSeconds gives the median over the rounds.
//   - Rounds of several peers of one scenario (RunPaired): every peer once per round, the order reversed every
//     other round (A B C, C B A, ...), each peer's output sum checked against the others so a peer that skipped
//     work shows; a ratio of two peers is taken inside each round and given with its spread.
// A change of load between rounds reaches every side alike, so it mostly cancels out of the ratios.
//   VOREX_BENCH_PAIRS=N    rounds per comparison (default: the program's own)
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vorex::Bench {

// Rounds of each comparison: VOREX_BENCH_PAIRS when set to a positive number, else `fallback`.
inline int PairCount(int fallback) {
    const char* env = std::getenv("VOREX_BENCH_PAIRS");
    const long n = env ? std::strtol(env, nullptr, 10) : 0;
    return n > 0 ? static_cast<int>(n) : fallback;
}

// Whether a program's row named `row` runs: every row without names on the command line, else the rows named.
inline bool RowWanted(int argc, char** argv, std::string_view row) {
    return argc < 2 || std::find(argv + 1, argv + argc, row) != argv + argc;
}

// Output checks of a program: a failed one is printed and counted, and the program's main returns CheckFailures()
// != 0, so a peer or a row that did not do its work fails the run.
inline int& CheckFailures() {
    static int failures = 0;
    return failures;
}
inline void Check(bool ok, std::string_view what) {
    if (!ok) {
        std::printf("CHECK FAILED: %.*s\n", static_cast<int>(what.size()), what.data());
        ++CheckFailures();
    }
}

// The 1-, 5- and 15-minute load averages, as /proc/loadavg gives them ("?" when unreadable).
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen))
        return "?";
    return one + " " + five + " " + fifteen;
}

// The median, min-max and 90th percentile (nearest rank) of a set of samples.
struct Spread {
    double median = 0, min = 0, max = 0, p90 = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    const std::size_t rank = (n * 9 + 9) / 10; // ceil(0.9 n), at least 1
    return {median, values.front(), values.back(), values[std::min(n, rank) - 1]};
}

template <class Work> double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The timed runs of one comparison: ours and the peer, one of each per round.
class Pairs {
public:
    enum class Figure {
        Time,      // ratio = our time / peer time (below 1: ours is faster)
        Throughput // ratio = our throughput / peer throughput = peer time / our time (above 1: ours is faster)
    };

    void AddOurs(double seconds) { m_ours.push_back(seconds); }
    void AddPeer(double seconds) { m_peer.push_back(seconds); }
    std::size_t Rounds() const { return std::min(m_ours.size(), m_peer.size()); }

    Spread Ours() const { return SpreadOf(m_ours); }
    Spread Peer() const { return SpreadOf(m_peer); }
    Spread Ratio(Figure figure) const {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < Rounds(); ++i)
            ratios.push_back(figure == Figure::Time ? m_ours[i] / m_peer[i] : m_peer[i] / m_ours[i]);
        return SpreadOf(ratios);
    }

    // One line: both sides' medians (min-max) in ms, the ratio per round (median, min-max), the load average.
    // `work` > 0 adds the sides' rates of `work` `unit` per second (from the median times).
    void Print(const std::string& what, const std::string& ours, const std::string& peer, Figure figure = Figure::Time,
               double work = 0, const char* unit = "") const {
        if (Rounds() == 0) {
            std::printf("%s: no complete pair\n", what.c_str());
            return;
        }
        const Spread a = Ours(), b = Peer(), r = Ratio(figure);
        std::printf("%s:\n  %s %.1f ms (%.1f-%.1f)", what.c_str(), ours.c_str(), a.median * 1e3, a.min * 1e3,
                    a.max * 1e3);
        if (work > 0)
            std::printf(" = %.3g %s/s", work / a.median, unit);
        std::printf("\n  %s %.1f ms (%.1f-%.1f)", peer.c_str(), b.median * 1e3, b.min * 1e3, b.max * 1e3);
        if (work > 0)
            std::printf(" = %.3g %s/s", work / b.median, unit);
        std::printf("\n  ratio (%s) %.2f (%.2f-%.2f, p90 %.2f) over %zu pairs, load average %s\n",
                    figure == Figure::Time ? "our time / peer time" : "our throughput / peer throughput", r.median,
                    r.min, r.max, r.p90, Rounds(), LoadAverage().c_str());
    }

private:
    std::vector<double> m_ours, m_peer;
};

// The goal line under a Pairs comparison: the median of our time / peer time against `goal`.
inline void PrintTimeGoal(const Pairs& p, double goal, const char* what) {
    const auto r = p.Ratio(Pairs::Figure::Time);
    std::printf("  goal: %s, our time / peer time at most %.2f: %s\n", what, goal,
                r.median <= goal ? "met" : "NOT met");
}

// The comparisons of one program by name, printed by its main after the runs.
inline std::map<std::string, Pairs>& AllPairs() {
    static std::map<std::string, Pairs> pairs;
    return pairs;
}

// ---- Rounds of a Google Benchmark program ----

// The samples of every measured name, one per round, in round order.
inline std::map<std::string, std::vector<double>>& RoundSamples() {
    static std::map<std::string, std::vector<double>> samples;
    return samples;
}

// Records one round's sample of `name`: the median of the run's iteration times.
inline void Record(const std::string& name, std::vector<double> iterationSeconds) {
    if (!iterationSeconds.empty())
        RoundSamples()[name].push_back(SpreadOf(std::move(iterationSeconds)).median);
}

// Runs `setup` (untimed) and then `work` once per iteration, reports the manual time and records the run's
// sample under `name`.
template <class Setup, class Work>
void MeasureAfter(benchmark::State& state, const std::string& name, Setup setup, Work work) {
    std::vector<double> seconds;
    for (auto _ : state) {
        setup();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work());
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(seconds.back());
    }
    Record(name, std::move(seconds));
}

template <class Work> void Measure(benchmark::State& state, const std::string& name, Work work) {
    MeasureAfter(
        state, name, [] {}, std::move(work));
}

// The median over the rounds of the samples recorded under `name`, if that benchmark ran.
inline std::optional<double> MedianSeconds(const std::string& name) {
    const auto it = RoundSamples().find(name);
    if (it == RoundSamples().end() || it->second.empty())
        return std::nullopt;
    return SpreadOf(it->second).median;
}

// The ratios ours / peer taken inside each round both ran.
inline Spread RoundRatio(const std::string& ours, const std::string& peer) {
    const auto a = RoundSamples().find(ours), b = RoundSamples().find(peer);
    if (a == RoundSamples().end() || b == RoundSamples().end())
        return {};
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i)
        ratios.push_back(a->second[i] / b->second[i]);
    return SpreadOf(ratios);
}

// One line for two names measured in the same rounds: the ratio ours / peer taken inside each round (median,
// min-max, p90), the rounds, the load average and the goal it is read against (e.g. "at most 1.2").
inline void PrintRoundRatio(const std::string& what, const std::string& ours, const std::string& peer,
                            const char* goal) {
    const auto a = RoundSamples().find(ours), b = RoundSamples().find(peer);
    if (a == RoundSamples().end() || b == RoundSamples().end()) {
        std::printf("%s: no complete pair\n", what.c_str());
        return;
    }
    const Spread r = RoundRatio(ours, peer), x = SpreadOf(a->second), y = SpreadOf(b->second);
    std::printf("%s:\n  %s %.2f ms (%.2f-%.2f), %s %.2f ms (%.2f-%.2f)\n  ratio (our time / peer time) %.2f "
                "(%.2f-%.2f, p90 %.2f) over %zu rounds, goal %s, load average %s\n",
                what.c_str(), ours.c_str(), x.median * 1e3, x.min * 1e3, x.max * 1e3, peer.c_str(), y.median * 1e3,
                y.min * 1e3, y.max * 1e3, r.median, r.min, r.max, r.p90, std::min(a->second.size(), b->second.size()),
                goal, LoadAverage().c_str());
}

// Reports nothing: the rounds after the first run silently.
class QuietReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>&) override {}
};

// Runs the program's benchmarks (as filtered on the command line) PairCount(`rounds`) times, the first round
// reported as Google Benchmark reports it, then prints every name's median (min-max, p90) over the rounds.
// NOTE: a --benchmark_out file is written again by every round, so it holds the last round.
inline void RunRounds(int rounds = 5) {
    const int n = PairCount(rounds);
    benchmark::RunSpecifiedBenchmarks();
    QuietReporter quiet;
    for (int round = 1; round < n; ++round)
        benchmark::RunSpecifiedBenchmarks(&quiet);
    std::printf("medians of %d paired rounds (min-max, p90), load average %s:\n", n, LoadAverage().c_str());
    for (const auto& [name, samples] : RoundSamples()) {
        const Spread s = SpreadOf(samples);
        std::printf("  %-32s %10.4f ms (%.4f-%.4f, p90 %.4f)\n", name.c_str(), s.median * 1e3, s.min * 1e3, s.max * 1e3,
                    s.p90 * 1e3);
    }
}

// ---- Rounds of several peers of one scenario ----

inline constexpr int kRounds = 9;

using Clock = std::chrono::steady_clock;

inline double Median(std::vector<double> v) {
    return SpreadOf(std::move(v)).median;
}

// Per scenario: each peer's seconds per round, their median and spread, the output sum of each peer, and the
// work count for the per-item figure.
struct Scenario {
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> medians;
    std::map<std::string, Spread> spreads;
    std::map<std::string, std::uint64_t> sums;
    double items = 1;
    std::string unit;
    int rounds = 0;
    std::string load; // the load average when the rounds ended
};

inline std::map<std::string, Scenario> g_scenarios;
inline std::vector<std::string> g_order;
// "scenario/peer" of peers whose output is not comparable (another hash function).
inline std::set<std::string> g_otherOutput;

using Peer = std::pair<std::string, std::function<std::uint64_t()>>;
using Timing = std::function<std::uint64_t(const std::function<std::uint64_t()>&, double&)>;

// Runs every peer once per round (PairCount(kRounds) rounds), in the given order in even rounds and reversed in
// odd ones, so that no peer always runs after the same one (warm caches, a heap left by the previous peer), and
// records times, medians, spreads and sums.
inline void RunPaired(const std::string& scenario, double items, const std::string& unit,
                      const std::vector<Peer>& peers, const Timing& timed) {
    Scenario& s = g_scenarios[scenario];
    if (std::find(g_order.begin(), g_order.end(), scenario) == g_order.end())
        g_order.push_back(scenario);
    s.items = items;
    s.unit = unit;
    s.rounds = PairCount(kRounds);
    s.times.clear();
    for (int round = 0; round < s.rounds; ++round) {
        for (std::size_t i = 0; i < peers.size(); ++i) {
            const auto& [name, run] = peers[round % 2 == 0 ? i : peers.size() - 1 - i];
            double seconds = 0;
            s.sums[name] = timed(run, seconds);
            s.times[name].push_back(seconds);
        }
    }
    for (auto& [name, t] : s.times) {
        s.spreads[name] = SpreadOf(t);
        s.medians[name] = s.spreads[name].median;
    }
    s.load = LoadAverage();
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

// The ratios ours / peer taken inside each round of the scenario: median, min-max, p90.
inline Spread RatioSpread(const std::string& scenario, const std::string& ours, const std::string& peer) {
    const Scenario& s = g_scenarios.at(scenario);
    const std::vector<double>&a = s.times.at(ours), &b = s.times.at(peer);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios.push_back(a[i] / b[i]);
    return SpreadOf(ratios);
}

inline double Ratio(const std::string& scenario, const std::string& ours, const std::string& peer) {
    return RatioSpread(scenario, ours, peer).median;
}

inline void PrintScenario(const std::string& name) {
    const Scenario& s = g_scenarios.at(name);
    std::printf("\n%s (medians of %d paired rounds, min-max; load average %s):\n", name.c_str(), s.rounds,
                s.load.c_str());
    for (const auto& [peer, seconds] : s.medians) {
        const bool differs = !g_otherOutput.contains(name + "/" + peer) && s.sums.at(peer) != s.sums.begin()->second;
        const Spread& spread = s.spreads.at(peer);
        const double scale = 1e9 / s.items;
        std::printf("  %-26s %9.3f %-11s (%.3f-%.3f)%s\n", peer.c_str(), seconds * scale, s.unit.c_str(),
                    spread.min * scale, spread.max * scale, differs ? "   OUTPUT DIFFERS" : "");
    }
}

// The per-round ratio with its spread and a verdict on the median against `goal` (ours / peer at most `goal`).
inline void PrintGoal(const std::string& scenario, const std::string& ours, const std::string& peer, double goal,
                      const char* goalText) {
    const Spread r = RatioSpread(scenario, ours, peer);
    std::printf("  %s / %s: %.3f (%.3f-%.3f, p90 %.3f)  goal %s: %s\n", ours.c_str(), peer.c_str(), r.median, r.min,
                r.max, r.p90, goalText, r.median <= goal ? "met" : "MISSED");
}

inline void PrintRatio(const std::string& scenario, const std::string& ours, const std::string& peer) {
    const Spread r = RatioSpread(scenario, ours, peer);
    std::printf("  %s / %s: %.3f (%.3f-%.3f, p90 %.3f)\n", ours.c_str(), peer.c_str(), r.median, r.min, r.max, r.p90);
}

} // namespace Vorex::Bench
