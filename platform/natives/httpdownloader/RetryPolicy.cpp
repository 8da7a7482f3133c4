/*
 * Weighs two kinds of count against one limit: failed requests in a row over the whole run, and
 * checksum mismatches of a single range. The failure that reaches the limit is logged as the run's
 * error and marked fatal.
 */
#include "platform/natives/httpdownloader/RetryPolicy.h"

#include <algorithm>

#include "platform/natives/httpdownloader/FailureLog.h"
#include "platform/natives/httpdownloader/LibraryState.h"

namespace VorexHttpDl {

std::int32_t RetryPolicy::Limit() const {
    auto over = m_retryOverride.load();
    if (over > 0)
        return over;
    // One mirror gives 3, four mirrors give 8.
    return std::max<std::int32_t>(3, static_cast<std::int32_t>(m_urlCount * 2));
}

void RetryPolicy::CountFailure(std::int32_t kind, std::size_t urlIndex, const std::string& text) {
    m_log.Detail(text);
    // If two requests fail at position 0, the first moves to 1 and the second, still carrying 0,
    // moves nothing; both count towards the limit.
    if (urlIndex == m_urlIndex) // concurrent failures on one mirror move on by one
        NextMirror();
    EndPastLimit(kind, ++m_failuresInRow, text);
}

void RetryPolicy::CountRemoteChange(const std::string& text) {
    m_log.Detail(text);
    EndPastLimit(VXHD_ERROR_NET, ++m_failuresInRow, text);
}

void RetryPolicy::CountMismatch(std::int32_t& checkFailures, const std::string& text) {
    m_log.Detail(text);
    NextMirror();
    EndPastLimit(VXHD_ERROR_CHECK_FAIL, ++checkFailures, text);
}

void RetryPolicy::NextMirror() {
    // Three mirrors give positions 0 to 5, then 0 again. The count must not be zero; the transfer
    // refuses an empty mirror list before any request.
    m_urlIndex = (m_urlIndex + 1) % (m_urlCount * 2);
}

void RetryPolicy::EndPastLimit(std::int32_t kind, std::int32_t count, const std::string& text) {
    if (count < Limit())
        return;
    m_log.Fail(kind, text + " (retry limit " + std::to_string(Limit()) + " reached)");
    m_log.SetFatal();
}

} // namespace VorexHttpDl
