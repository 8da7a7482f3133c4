#include "platform/natives/httpdownloader/Transfer.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <unistd.h>

#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/RangeVerification.h"
#include "platform/natives/httpdownloader/UrlTools.h"

namespace VorexHttpDl {

namespace {

constexpr std::size_t kMaxRangesPerRequest = 32;
constexpr int kPollMs = 100;
constexpr int kThrottledPollMs = 5; // how soon a request paused for the speed budget is looked at again

// a + b, held at INT64_MAX: for totals that only steer how much is asked at once.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

} // namespace

Transfer::Transfer(DownloadJob& job, JobSettings settings, std::vector<RangeSpec> specs)
    : m_job(job), m_settings(std::move(settings)), m_specs(std::move(specs)), m_log(job.Handle()),
      m_retry(m_log, m_settings.urls.size(), job.m_retryOverride), m_placement(job.m_held),
      m_planner(m_log, m_listings, m_placement, job.m_held), m_commits(m_log) {}

Transfer::~Transfer() {
    while (!m_active.empty())
        EndRequest(m_active.back());
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

bool Transfer::Prepare() {
    if (m_settings.urls.empty() ||
        std::any_of(m_settings.urls.begin(), m_settings.urls.end(), [](const auto& u) { return u.empty(); })) {
        m_log.Fail(VXHD_ERROR_PARAMS, "no mirror URL given, or an empty one");
        return false;
    }
    std::set<std::string> dests;
    for (auto& spec : m_specs) {
        auto range = std::make_unique<RangeState>();
        range->spec = spec;
        std::string error, root;
        range->dest = ResolveDestination(spec.parts, spec.prefixHandle, error, &root);
        // The offset after the range, to + 1, must be an int64 too.
        if (spec.from < 0 || spec.to < spec.from || spec.to == INT64_MAX)
            error = "bad range " + std::to_string(spec.from) + "-" + std::to_string(spec.to);
        else if (!error.empty() || !dests.insert(range->dest).second)
            error = error.empty() ? "two ranges share the destination " + range->dest : error;
        else if (!root.empty())
            error = m_listings.LinkEscapeOf(root, range->dest);
        if (!error.empty()) {
            m_log.Fail(VXHD_ERROR_PARAMS, error);
            return false;
        }
        range->size = spec.to - spec.from + 1;
        m_ranges.push_back(std::move(range));
    }
    // One listing per folder tells which of the files a range may leave beside its destination are there; those
    // that are not need no look of their own.
    std::vector<std::string> destinations;
    for (auto& range : m_ranges)
        destinations.push_back(range->dest);
    m_listings.ListAll(destinations);
    for (auto& range : m_ranges) {
        if (!m_listings.MakeFolderOf(range->dest)) {
            m_log.FailWrite(range.get(), errno, "cannot create the folder of " + range->dest);
            if (m_log.Fatal())
                return false;
            continue;
        }
        // A destination that already holds this range's verified bytes is kept as it is.
        const auto& dest = range->dest;
        if (range->Checked() && m_listings.MayExist(dest, dest) && FileSize(dest) == range->size &&
            (!m_listings.MayExist(dest, HeadTempPath(dest)) || FileSize(HeadTempPath(dest)) < 0) &&
            PieceOffsetsAmong(m_listings.TempNamesOf(dest), dest).empty()) {
            bool matches = false;
            if (VerifyFile(*range, dest, matches) && matches) {
                if (m_listings.TempNamesOf(dest).count(
                        std::filesystem::path(ProgressRecordPath(dest)).filename().string()))
                    RemoveProgressRecord(dest); // left by a process killed right after the rename
                range->done = true;
                m_job.m_held += range->size;
                continue;
            }
        }
        if (!PlanPieces(*range, true) && !range->failed)
            return false;
    }
    return true;
}

bool Transfer::PlanPieces(RangeState& range, bool listed) {
    auto threads = std::clamp<std::int64_t>(m_job.m_threadLimit.load(), 1, DownloadJob::kMaxThreads);
    return m_planner.Plan(range, listed, threads, m_job.m_minClip.load());
}

// Compares the remote version this answer is of with the one the bytes of each range without a checksum are
// of. A range holding bytes of another version starts again from its first byte once no request holds a piece
// of it (the answer's bytes for it are dropped); one holding none takes this version. An answer of another
// version counts as a failed request, so that a file that keeps changing ends the download. An answer that
// names no version cannot vouch for bytes an earlier run left: such a range starts again from its first byte
// too (once), as resuming it could join two versions of the file.
void Transfer::CheckRemote(Request& request, std::int64_t total) {
    RemoteVersion answer{request.Validator(), total};
    // A whole file answering an If-Range without naming its version says that the one asked for is gone.
    bool wholeForIfRange = !request.ifRange.empty() && request.status == 200 && answer.validator.empty();
    for (auto* p : request.writes.pieces) {
        auto& range = *p->range;
        if (range.Checked() || !range.Takes())
            continue;
        std::unique_lock lock(range.writeMutex); // what Placement reads of the version, and the spans it fills
        auto& known = range.remote;
        bool other = (!known.validator.empty() && !answer.validator.empty() && known.validator != answer.validator) ||
                     (known.total >= 0 && answer.total >= 0 && known.total != answer.total) ||
                     (wholeForIfRange && known.validator == request.ifRange);
        bool unproven = range.takenOver && answer.validator.empty();
        if ((!other && !unproven) || !range.HoldsBytes()) {
            auto taken = other ? answer : known;
            if (taken.validator.empty())
                taken.validator = answer.validator;
            if (taken.total < 0)
                taken.total = answer.total;
            if (!(taken == known)) {
                known = taken;
                range.remoteRecorded = false; // recorded before the next bytes are written
            }
            continue;
        }
        range.restartWith = answer;
        range.restart = true;
        lock.unlock();
        if (!other) {
            m_log.Detail("no validator and no checksum for " + range.dest +
                         ": the bytes an earlier run left are not resumed, it starts again from its first byte");
            continue;
        }
        m_retry.CountRemoteChange("the remote file changed under " + range.dest + " (" +
                                  (known.validator.empty() ? std::to_string(known.total) : known.validator) + " -> " +
                                  (answer.validator.empty() ? std::to_string(answer.total) : answer.validator) +
                                  "): it starts again from its first byte");
    }
}

// Drops the bytes of another remote version and plans the range anew under the version that replaced it.
void Transfer::RestartRange(RangeState& range) {
    range.restart = false;
    range.remote = range.restartWith;
    range.remoteRecorded = false;
    ResetRange(range); // the file goes before the record naming its version
}

void Transfer::ResetRange(RangeState& range) {
    for (auto& p : range.pieces)
        m_job.m_held -= p->held;
    range.CloseFile();
    // The file goes before its record: a record without its file holds nothing.
    ::unlink(HeadTempPath(range.dest).c_str());
    if (range.useRecord || range.recordOnDisk)
        RemoveProgressRecord(range.dest);
    range.recordOnDisk = false;
    range.pieces.clear();
    range.verified = false;
    if (!PlanPieces(range, false) && !range.failed)
        m_log.SetFatal();
}

// Verifies a range whose pieces are all complete, from the hashes taken as its bytes arrived; a verified range
// waits for its batch (CommitBatches).
void Transfer::FinishRange(RangeState& range) {
    auto head = HeadTempPath(range.dest);
    if (range.md5.Active() && !m_placement.CatchUpMd5(range)) {
        m_log.Fail(VXHD_ERROR_IO, "cannot read " + head + ": " + ErrnoText(errno));
        range.failed = true;
        return;
    }
    if (!HashesMatch(range)) {
        // The bad bytes go; the range is fetched again from the next mirror, up to the retry limit.
        ResetRange(range);
        m_retry.CountMismatch(range.checkFailures, "checksum mismatch for " + range.dest);
        return;
    }
    range.verified = true;
    m_commits.Add(range);
}

bool Transfer::OpenRange(RangeState& range) {
    auto head = HeadTempPath(range.dest);
    range.fd = LibraryState::Get().WithEntryLock(
        [&] { return ::open(head.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644); });
    if (range.fd < 0) {
        m_log.FailWrite(&range, errno, "cannot open " + head);
        return false;
    }
    return true;
}

// Starts one request for the next idle pieces; false when there is nothing to ask for.
bool Transfer::StartRequest() {
    std::vector<Piece*> idle;
    std::int64_t idleBytes = 0;
    for (auto& range : m_ranges) {
        if (range->done || range->failed)
            continue;
        for (auto& p : range->pieces)
            if (!p->busy && !p->Complete()) {
                idle.push_back(p.get());
                idleBytes = SaturatingAdd(idleBytes, p->Span() - p->held);
            }
    }
    if (idle.empty())
        return false;
    std::sort(idle.begin(), idle.end(),
              [](Piece* a, Piece* b) { return a->range->RemoteStart(*a) < b->range->RemoteStart(*b); });

    auto request = std::make_unique<Request>(*this, m_placement);
    auto& pieces = request->writes.pieces;
    request->urlIndex = m_retry.UrlIndex();
    request->url = RotatedUrl(m_settings.urls, request->urlIndex, std::time(nullptr));
    request->origin = OriginOf(request->url);
    bool multi = !m_singleRangeOnly && LibraryState::Get().MultiRangeOf(request->origin) != MultiRange::Unsupported;
    auto maxClip = m_job.m_maxClip.load();
    auto freeSlots = std::max<std::int64_t>(1, m_job.m_threadLimit.load() - static_cast<std::int64_t>(m_active.size()));
    auto target = std::clamp<std::int64_t>(idleBytes / freeSlots, m_job.m_minClip.load(), maxClip);

    // Spans asked for, merged where they touch. Ranges without a checksum whose bytes are of a known version
    // ask for that version (If-Range): ranges of two versions are asked in two requests.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans; // [first, last]
    std::int64_t asked = 0;
    for (auto* p : idle) {
        if (!pieces.empty() &&
            (pieces.size() >= kMaxRangesPerRequest || (!m_ignoresRanges && (!multi || asked >= target))))
            break;
        if (!p->range->Checked() && !p->range->remote.validator.empty()) {
            if (request->ifRange.empty() && pieces.empty())
                request->ifRange = p->range->remote.validator;
            else if (request->ifRange != p->range->remote.validator)
                continue;
        }
        auto first = p->range->RemoteStart(*p);
        auto last = first + std::min(p->range->RemoteEnd(*p) - first, maxClip) - 1;
        if (!spans.empty() && first <= spans.back().second + 1)
            spans.back().second = std::max(spans.back().second, last);
        else
            spans.emplace_back(first, last);
        pieces.push_back(p);
        asked = SaturatingAdd(asked, last - first + 1);
    }
    for (auto* p : pieces)
        if (p->range->fd < 0 && !OpenRange(*p->range))
            return !m_log.Fatal(); // a range that has no room failed alone: ask again without it
    for (const auto& [first, last] : spans)
        request->rangeText +=
            (request->rangeText.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(last);
    request->multiAsked = spans.size() > 1;

    if (!request->Open()) {
        m_log.Fail(VXHD_ERROR_EXCEPTION, "cannot create a transfer");
        m_log.SetFatal();
        return false;
    }
    auto& state = LibraryState::Get();
    // The limit is kept by the shared budget in the write callback, for the sum of every limited request.
    request->limited = m_job.m_speedLimited.load() && state.speedLimit.load() > 0;
    m_placement.Hold(request->writes);
    m_log.Detail("GET " + RedactUrl(request->url) + " bytes=" + request->rangeText +
                 (request->ifRange.empty() ? "" : " If-Range " + request->ifRange));
    curl_multi_add_handle(m_multi, request->easy);
    m_active.push_back(request.release());
    return true;
}

// Writes, on a transfer that went quiet (a stall, a slow server), what its requests gathered once it is old
// enough, so that a process killed there keeps what arrived.
void Transfer::WriteAgedBytes() {
    auto now = Clock::now();
    for (Request* request : std::vector<Request*>(m_active)) // a failed write ends its request
        if (!m_placement.WriteAged(request->writes, now))
            CompleteRequest(request, CURLE_WRITE_ERROR);
}

void Transfer::EndRequest(Request* request) {
    curl_multi_remove_handle(m_multi, request->easy);
    auto& writes = request->writes;
    // Ended without CompleteRequest (an abort or a failure elsewhere): what arrived still goes to the file.
    // After a write error the rest is dropped, so that no idle piece keeps bytes its `held` does not count.
    if (writes.writeErrno == 0 && !m_placement.Flush(writes))
        m_log.FailWrite(writes.writeRange, writes.writeErrno, FailureLog::WriteWhat(writes.writeRange));
    m_placement.Release(writes);
    std::set<RangeState*> touched;
    for (auto* p : writes.pieces)
        touched.insert(p->range);
    for (auto* range : touched) {
        if (range->AnyBusy())
            continue;
        if (range->restart && !Stopping()) { // a stopped run leaves it to the next, whose If-Range finds it again
            RestartRange(*range);
            continue;
        }
        m_placement.Settle(*range);
    }
    m_active.erase(std::remove(m_active.begin(), m_active.end(), request), m_active.end());
    delete request;
}

void Transfer::CompleteRequest(Request* request, CURLcode code) {
    if (request->writes.writeErrno == 0)
        m_placement.Flush(request->writes); // a failure lands in writeErrno
    long status = request->status;
    bool ok = (code == CURLE_OK || request->completeEarly) && (status == 200 || status == 206);
    auto& state = LibraryState::Get();
    if (request->mode == BodyMode::Multi)
        state.NoteMultiRange(request->origin, MultiRange::Supported);
    if (ok && request->multiAsked && request->mode == BodyMode::Single) {
        m_singleRangeOnly = true; // it answers one range of several
        state.NoteMultiRange(request->origin, MultiRange::Unsupported);
    }
    // A whole file for an If-Range of another version shows nothing about ranges.
    if (ok && request->mode == BodyMode::Whole &&
        (request->ifRange.empty() || request->ifRange == request->Validator()))
        m_ignoresRanges = true;
    auto what = request->Summary(code);
    auto urlIndex = request->urlIndex;
    auto progress = request->writes.placed;
    bool untaken = request->cutUntaken;
    int writeErrno = request->writes.writeErrno;
    auto* writeRange = request->writes.writeRange;
    std::set<RangeState*> touched;
    for (auto* p : request->writes.pieces)
        touched.insert(p->range);
    EndRequest(request);

    if (writeErrno != 0)
        m_log.FailWrite(writeRange, writeErrno, FailureLog::WriteWhat(writeRange));
    if (m_job.m_abortRequested.load())
        return;
    if (progress > 0)
        m_retry.Progressed();
    if (writeErrno != 0) {
        // Cut for the range that failed; those it completed are verified below.
    } else if (untaken) {
        // Cut for ranges that take nothing more: an answer of another version was counted by CheckRemote, a
        // range without room by its write.
        m_log.Detail(what + " (taken by no range)");
    } else if (!ok) {
        bool missing = status == 404 || status == 410 || status == 416;
        m_retry.CountFailure(missing ? VXHD_ERROR_MISSING_FILE : VXHD_ERROR_NET, urlIndex, what);
    } else if (progress == 0) {
        m_retry.CountFailure(VXHD_ERROR_NET, urlIndex, what + " (nothing asked for came)");
    } else {
        m_log.Detail(what);
    }
    for (auto* range : touched)
        if (!m_log.Fatal() && range->ReadyToFinish())
            FinishRange(*range);
}

DownloadJob::Outcome Transfer::Run() {
    m_log.StartRun();
    if (Prepare()) {
        for (auto& range : m_ranges) // ranges left complete by an earlier run
            if (!m_log.Fatal() && range->ReadyToFinish())
                FinishRange(*range);
        m_multi = curl_multi_init();
        {
            std::lock_guard lock(m_job.m_mutex);
            m_job.m_multi = m_multi;
        }
        while (!Stopping()) {
            auto limit = std::clamp<std::int32_t>(m_job.m_threadLimit.load(), 1, DownloadJob::kMaxThreads);
            while (!Stopping() && static_cast<std::int32_t>(m_active.size()) < limit && StartRequest()) {
            }
            if (m_active.empty())
                break; // nothing running and nothing more to ask for
            for (Request* request : m_active) {
                if (!request->throttled)
                    continue;
                request->lastActivity = Clock::now(); // waiting for the budget is no stall
                if (LibraryState::Get().BudgetLeft()) {
                    request->throttled = false;
                    curl_easy_pause(request->easy, CURLPAUSE_CONT); // may hand the kept bytes at once
                }
            }
            int running = 0;
            curl_multi_perform(m_multi, &running);
            while (CURLMsg* message = curl_multi_info_read(m_multi, &running)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Request* request = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
                CompleteRequest(request, message->data.result);
            }
            if (!Stopping() && !m_active.empty()) {
                // A batch whose syncs end wakes the loop too, so that its files are renamed and closed soon.
                curl_waitfd synced{m_commits.WakeFd(), CURL_WAIT_POLLIN, 0};
                bool watch = synced.fd >= 0 && m_commits.Pending() > 0;
                bool throttled = std::any_of(m_active.begin(), m_active.end(), [](auto* r) { return r->throttled; });
                curl_multi_poll(m_multi, watch ? &synced : nullptr, watch ? 1 : 0,
                                throttled ? kThrottledPollMs : kPollMs, nullptr);
            }
            if (!Stopping())
                WriteAgedBytes();
            if (m_commits.Pending() > 0)
                m_commits.Reap(false);
        }
        {
            std::lock_guard lock(m_job.m_mutex);
            m_job.m_multi = nullptr;
        }
        while (!m_active.empty())
            EndRequest(m_active.back());
    }
    m_commits.CommitAll(); // aborted or failed too: verified ranges take their place
    DownloadJob::Outcome outcome;
    if (m_job.m_abortRequested.load()) {
        outcome.text = "download aborted";
        return outcome;
    }
    bool allDone = std::all_of(m_ranges.begin(), m_ranges.end(), [](const auto& r) { return r->done; });
    if (!allDone && m_log.Bits() == 0)
        m_log.Fail(VXHD_ERROR_EXCEPTION, "download ended with ranges not in place");
    outcome.success = allDone && m_log.Bits() == 0;
    outcome.errorBits = m_log.Bits();
    outcome.text = m_log.Text();
    return outcome;
}

} // namespace VorexHttpDl
