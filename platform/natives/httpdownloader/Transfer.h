// platform/natives/httpdownloader/Transfer.h
//
// Transfer — one run of a DownloadJob on the job's thread: it prepares the ranges (RangePlanner), keeps up to
// the thread limit of requests running on one libcurl multi handle (Request), lets their bytes be placed
// (Placement), verifies each complete range (RangeVerification), hands verified ones to their batches
// (CommitBatches), follows the remote file's version, and counts failures against the retry limit
// (RetryPolicy). Run returns the outcome the finish callback reports.
// Threads: made, run and destroyed on the job's thread; it reads the job's settings through its atomics.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "platform/natives/httpdownloader/CommitBatches.h"
#include "platform/natives/httpdownloader/DownloadJob.h"
#include "platform/natives/httpdownloader/FailureLog.h"
#include "platform/natives/httpdownloader/FolderListings.h"
#include "platform/natives/httpdownloader/Placement.h"
#include "platform/natives/httpdownloader/RangePlanner.h"
#include "platform/natives/httpdownloader/RangeState.h"
#include "platform/natives/httpdownloader/Request.h"
#include "platform/natives/httpdownloader/RetryPolicy.h"

namespace VorexHttpDl {

class Transfer final : public RequestHost {
public:
    Transfer(DownloadJob& job, JobSettings settings, std::vector<RangeSpec> specs);
    ~Transfer();

    DownloadJob::Outcome Run();

    void CheckRemote(Request& request, std::int64_t total) override;
    bool AbortRequested() const override { return m_job.m_abortRequested.load(); }

private:
    bool Stopping() const { return m_log.Fatal() || m_job.m_abortRequested.load(); }
    bool Prepare();
    bool PlanPieces(RangeState& range, bool listed);
    void FinishRange(RangeState& range);
    void ResetRange(RangeState& range);
    void RestartRange(RangeState& range);
    bool OpenRange(RangeState& range);

    bool StartRequest();
    void CompleteRequest(Request* request, CURLcode code);
    void EndRequest(Request* request);
    void WriteAgedBytes();

    DownloadJob& m_job;
    JobSettings m_settings;
    std::vector<RangeSpec> m_specs;
    FailureLog m_log;
    RetryPolicy m_retry;
    FolderListings m_listings;
    Placement m_placement;
    RangePlanner m_planner;
    std::vector<std::unique_ptr<RangeState>> m_ranges;
    std::vector<Request*> m_active;
    CURLM* m_multi = nullptr;
    bool m_singleRangeOnly = false;
    bool m_ignoresRanges = false;
    // Last, so that it is destroyed first: it waits for syncs of descriptors the ranges still hold.
    CommitBatches m_commits;
};

} // namespace VorexHttpDl
