// platform/natives/httpdownloader/RangePlanner.h
//
// RangePlanner — turns what "<dest>.temp" holds of a range into the spans requests fetch: each starts with the
// bytes already held from its start on, and the rest of the range is split so that the thread limit can be
// used. It clears what a run must not take over (links at the temporary names, files of the older layout,
// bytes past the range), writes the progress record before any span is written out of order, and hashes the
// bytes already held, once.
// Threads: one per transfer, used by the transfer's thread for a range no connection holds.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/natives/httpdownloader/RangeState.h"

namespace VorexHttpDl {

class FailureLog;
class FolderListings;
class Placement;

// One span of a plan: bytes [start, end) of the range, of which [start, start + held) are held.
struct PlannedSpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t held = 0;
    bool operator==(const PlannedSpan&) const = default;
};

// The spans of a range of `size` bytes (> 0) that holds `held` (ascending, without overlaps, within the range):
// they follow one another from 0 to `size`, each held span starts one, and what is missing is cut into spans of
// about its share of `threads` (1 .. DownloadJob::kMaxThreads), none below `minClip` (> 0; beyond the range it
// means the range) unless a span ends there.
std::vector<PlannedSpan> PlanSpans(const std::vector<HeldSpan>& held, std::int64_t size, std::int64_t threads,
                                   std::int64_t minClip);

class RangePlanner {
public:
    RangePlanner(FailureLog& log, FolderListings& listings, Placement& placement, std::atomic<std::int64_t>& downloaded)
        : m_log(log), m_listings(listings), m_placement(placement), m_downloaded(downloaded) {}

    // Plans `range` anew for `threads` connections and clips of at least `minClip`. With `listed` the run's
    // folder listing still holds (nothing of the range was written or removed since), and files it shows missing
    // are not looked for. False after a failure logged (a failed write of the record fails the range alone when
    // the disk is full).
    bool Plan(RangeState& range, bool listed, std::int64_t threads, std::int64_t minClip);

private:
    FailureLog& m_log;
    FolderListings& m_listings;
    Placement& m_placement;
    std::atomic<std::int64_t>& m_downloaded; // the job's count of the bytes held
};

} // namespace VorexHttpDl
