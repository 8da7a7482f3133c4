// bench/PairedRuns.h
//
// Paired comparisons for a shared, loaded machine. A round runs ours once and then the peer once (A B A B ...),
// so a change of load between rounds reaches both sides alike. Each side is summed up by its median and its
// min-max over the rounds; the ratio is taken inside each round (ours / peer of the same round) and printed as
// the median of those ratios with their min-max, beside the load average the rounds ran under.
//   VOREX_BENCH_PAIRS=N    rounds per comparison (default: the program's own, at least 5)
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Vorex::Bench {

// Rounds of each comparison: VOREX_BENCH_PAIRS when set to a positive number, else `fallback`.
inline int PairCount(int fallback) {
    const char* env = std::getenv("VOREX_BENCH_PAIRS");
    const long n = env ? std::strtol(env, nullptr, 10) : 0;
    return n > 0 ? static_cast<int>(n) : fallback;
}

// The 1-, 5- and 15-minute load averages, as /proc/loadavg gives them ("?" when unreadable).
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen))
        return "?";
    return one + " " + five + " " + fifteen;
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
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
        std::printf("\n  ratio (%s) %.2f (%.2f-%.2f) over %zu pairs, load average %s\n",
                    figure == Figure::Time ? "our time / peer time" : "our throughput / peer throughput", r.median,
                    r.min, r.max, Rounds(), LoadAverage().c_str());
    }

private:
    std::vector<double> m_ours, m_peer;
};

// The comparisons of one program by name, printed by its main after the runs.
inline std::map<std::string, Pairs>& AllPairs() {
    static std::map<std::string, Pairs> pairs;
    return pairs;
}

} // namespace Vorex::Bench
