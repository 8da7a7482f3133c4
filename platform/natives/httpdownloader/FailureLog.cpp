/*
 * Gathers what went wrong in one run: Fail adds up the bits and keeps the first text, and
 * FailWrite builds on it to decide whether a write error ends one range or the whole download.
 */
#include "platform/natives/httpdownloader/FailureLog.h"

#include <cerrno>
#include <system_error>

#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/RangeState.h"

namespace VorexHttpDl {

bool IsDiskFull(int err) {
    // Running out of quota counts as a full disk, so it too can fail a single range.
    return err == ENOSPC || err == EDQUOT;
}

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

void FailureLog::StartRun() {
    m_detail = LibraryState::Get().DetailEnabled();
}

void FailureLog::Detail(const std::string& text) const {
    if (m_detail)
        LibraryState::Get().DetailLine("download " + std::to_string(m_handle) + ": " + text);
}

void FailureLog::Fail(std::int32_t bit, const std::string& text) {
    // Bits of every failure add up, but later texts reach only the detail log.
    m_bits |= bit;
    if (m_text.empty())
        m_text = text;
    Detail(text);
}

void FailureLog::FailWrite(RangeState* range, int err, const std::string& what) {
    Fail(IsDiskFull(err) ? VXHD_ERROR_HARD_DISK_FULL : VXHD_ERROR_IO, what + ": " + ErrnoText(err));
    // A full disk with no range to blame is fatal too, as nothing smaller can be given up.
    if (IsDiskFull(err) && range)
        range->failed = true;
    else
        m_fatal = true;
}

std::string FailureLog::WriteWhat(const RangeState* range) {
    return range ? "cannot write " + HeadTempPath(range->dest) : std::string("cannot write a temporary file");
}

} // namespace VorexHttpDl
