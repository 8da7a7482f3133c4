/*
 * Turns failures into error bits, a log line and the run's stop mark. FailRead and FailErrno
 * choose the bits and the wording, and both end in Fail, which alone lowers the mark.
 */
#include "platform/natives/archive/ExtractFailures.h"

#include <cerrno>
#include <cstring>

#include <archive.h>

#include "platform/natives/archive/ArchiveLog.h"
#include "platform/natives/archive/ExtractJob.h"

namespace Platform::Natives::Archive {

thread_local std::int64_t ExtractFailures::t_entryIndex = -1;

std::int32_t BitsOfErrno(int err) {
    return (err == ENOSPC || err == EDQUOT) ? VXA_ERROR_HARD_DISK_FULL : VXA_ERROR_IO;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

void ExtractFailures::Fail(std::int32_t bits, const std::string& message) {
    m_job.AddError(bits);
    // Lowers the mark, never raises it. With 9 seen and this thread at 5, another thread storing 3
    // first makes the exchange fail and reloads seen as 3, which ends the loop. Outside an entry
    // the index is -1, below that of every entry.
    std::int64_t seen = m_failIndex.load();
    while (t_entryIndex < seen && !m_failIndex.compare_exchange_weak(seen, t_entryIndex)) {
    }
    ArchiveLog::Error("VorexArchive job " + std::to_string(m_job.Id()) + ": " + message);
}

void ExtractFailures::FailRead(archive* a, const std::string& what) {
    const int err = archive_errno(a);
    const char* text = archive_error_string(a);
    // EIO and ENOMEM are the machine's trouble; other reasons are put down to the archive.
    const std::int32_t bits = (err == EIO || err == ENOMEM) ? VXA_ERROR_IO : VXA_ERROR_WRONG_ARCHIVE_FILE;
    Fail(bits, what + " of " + Quote(m_archivePath) + " failed: " + (text ? text : "unknown error"));
}

void ExtractFailures::FailErrno(int err, const std::string& what, const std::string& path) {
    Fail(BitsOfErrno(err), what + " " + Quote(path) + " failed: " + ErrnoText(err));
}

} // namespace Platform::Natives::Archive
