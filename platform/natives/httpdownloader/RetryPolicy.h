// platform/natives/httpdownloader/RetryPolicy.h
//
// RetryPolicy — how far a run goes on after failures: the mirror (and round) the next request uses, the failed
// requests in a row, and the limit past which a failure ends the run (the set retry limit, else three or two
// rounds of the mirrors, whichever is more).
// Threads: one per transfer, used by the transfer's thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace VorexHttpDl {

class FailureLog;

class RetryPolicy {
public:
    // `retryOverride` (> 0: the limit) is read at each failure, so that a new limit holds at once.
    RetryPolicy(FailureLog& log, std::size_t urlCount, const std::atomic<std::int32_t>& retryOverride)
        : m_log(log), m_urlCount(urlCount), m_retryOverride(retryOverride) {}

    // The rotation position of the next request (see RotatedUrl).
    std::size_t UrlIndex() const { return m_urlIndex; }
    std::int32_t Limit() const;

    // A request that brought bytes: the failures in a row start again.
    void Progressed() { m_failuresInRow = 0; }
    // A failed request of the mirror at `urlIndex`: the next request moves on to the next mirror (concurrent
    // failures on one mirror move on by one); past the limit the run fails with `kind` and `text`.
    void CountFailure(std::int32_t kind, std::size_t urlIndex, const std::string& text);
    // An answer of another remote version counts as a failed request, so that a file that keeps changing ends
    // the download.
    void CountRemoteChange(const std::string& text);
    // A range whose bytes did not match its checksum is fetched again from the next mirror, up to the limit
    // of such downloads of that range (`checkFailures`, counted here).
    void CountMismatch(std::int32_t& checkFailures, const std::string& text);

private:
    void NextMirror();
    void EndPastLimit(std::int32_t kind, std::int32_t count, const std::string& text);

    FailureLog& m_log;
    const std::size_t m_urlCount;
    const std::atomic<std::int32_t>& m_retryOverride;
    std::size_t m_urlIndex = 0;
    std::int32_t m_failuresInRow = 0;
};

} // namespace VorexHttpDl
