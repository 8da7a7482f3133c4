#include "platform/natives/httpdownloader/RangePlanner.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/natives/httpdownloader/FailureLog.h"
#include "platform/natives/httpdownloader/FolderListings.h"
#include "platform/natives/httpdownloader/LibraryState.h"
#include "platform/natives/httpdownloader/Placement.h"
#include "platform/natives/httpdownloader/RangeVerification.h"

namespace VorexHttpDl {

std::vector<PlannedSpan> PlanSpans(const std::vector<HeldSpan>& held, std::int64_t size, std::int64_t threads,
                                   std::int64_t minClip) {
    auto spans = held;
    if (spans.empty() || spans.front().start > 0)
        spans.insert(spans.begin(), HeldSpan{0, 0});
    std::vector<PlannedSpan> plan;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        PlannedSpan span;
        span.start = spans[i].start;
        span.end = i + 1 < spans.size() ? spans[i + 1].start : size;
        span.held = std::min(spans[i].held, span.end - span.start);
        plan.push_back(span);
    }
    // Split what is missing into pieces of at least the minimum clip size, one per thread.
    std::int64_t missing = 0;
    for (auto& p : plan)
        missing += p.end - p.start - p.held;
    // Every sum below stays within [0, size]: a clip size beyond the range means the range.
    minClip = std::min(minClip, size);
    auto pieceSize = std::max<std::int64_t>(minClip, missing / threads + (missing % threads != 0));
    std::vector<PlannedSpan> split;
    for (auto& p : plan) {
        auto end = p.end;
        auto from = p.start + p.held;
        if (threads < 2 || end - from <= pieceSize)
            continue;
        for (auto cut = from + pieceSize; cut < end && end - cut > minClip / 2;) {
            p.end = std::min(p.end, cut);
            PlannedSpan extra;
            extra.start = cut;
            extra.end = cut + std::min(pieceSize, end - cut);
            cut = extra.end;
            split.push_back(extra);
        }
    }
    plan.insert(plan.end(), split.begin(), split.end());
    std::stable_sort(plan.begin(), plan.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (std::size_t i = 0; i + 1 < plan.size(); ++i)
        plan[i].end = plan[i + 1].start;
    plan.back().end = size;
    return plan;
}

bool RangePlanner::Plan(RangeState& range, bool listed, std::int64_t threads, std::int64_t minClip) {
    auto head = HeadTempPath(range.dest);
    bool headThere = !listed || m_listings.MayExist(range.dest, head);
    bool recordThere = !listed || m_listings.MayExist(range.dest, ProgressRecordPath(range.dest));
    // A link at a temporary name is none of ours: it goes, and what it points to is never read or written.
    if (headThere)
        RemoveLinkAt(head);
    if (recordThere)
        RemoveLinkAt(ProgressRecordPath(range.dest));
    bool hasRecord = false;
    ProgressRecordInfo record;
    std::vector<HeldSpan> spans;
    if (headThere || recordThere)
        spans = HeldSpans(range.dest, range.size, &hasRecord, &record);
    if (record.exists) {
        range.recordOnDisk = true;
        range.remote = record.remote; // unknown in a record of the older layout: resumed as before
        range.remoteRecorded = true;
    }
    // Piece files of the older layout: their bytes are not taken over.
    for (auto offset : PieceOffsetsAmong(m_listings.TempNamesOf(range.dest), range.dest))
        ::unlink(PieceTempPath(range.dest, offset).c_str());
    if (headThere && FileSize(head) > range.size) {
        int fd = ::open(head.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        bool cut = fd >= 0 && ::ftruncate(fd, range.size) == 0;
        int err = errno;
        if (fd >= 0)
            ::close(fd);
        if (!cut) {
            m_log.Fail(VXHD_ERROR_IO, "cannot cut back " + head + ": " + ErrnoText(err));
            return false;
        }
    }
    range.pieces.clear();
    for (const auto& span : PlanSpans(spans, range.size, threads, minClip)) {
        auto piece = std::make_unique<Piece>();
        piece->range = &range;
        piece->start = span.start;
        piece->end = span.end;
        piece->held = span.held;
        range.pieces.push_back(std::move(piece));
    }

    // Once pieces are written out of order the file's size no longer tells what it holds: the record must
    // exist before the first such byte is written.
    range.useRecord = hasRecord || range.pieces.size() > 1;
    if (range.useRecord && !m_placement.NoteProgress(range)) {
        m_log.FailWrite(&range, errno, "cannot write the progress of " + range.dest);
        return false;
    }

    range.md5.Reset();
    if (!range.spec.md5.empty() && !range.md5.Start()) {
        m_log.Fail(VXHD_ERROR_EXCEPTION, "cannot start an MD5");
        return false;
    }
    if (!HashHeldBytes(range, head)) {
        m_log.Fail(VXHD_ERROR_IO, "cannot read " + head + ": " + ErrnoText(errno));
        return false;
    }
    if (range.md5.Active() && range.HoldsBytes() && !m_placement.CatchUpMd5(range)) {
        m_log.Fail(VXHD_ERROR_IO, "cannot read " + head + ": " + ErrnoText(errno));
        return false;
    }
    range.takenOver = range.HoldsBytes();
    for (auto& p : range.pieces)
        m_downloaded += p->held;
    return true;
}

} // namespace VorexHttpDl
