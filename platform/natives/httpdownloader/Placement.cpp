#include "platform/natives/httpdownloader/Placement.h"

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace VorexHttpDl {

namespace {

// How often a range fetched in several pieces at once notes its progress while bytes arrive.
constexpr auto kRecordInterval = std::chrono::milliseconds(200);
// Written bytes of a range after which their writeback to the disk is started, so that the sync before the
// rename has little left to wait for.
constexpr std::int64_t kWritebackStep = 8 << 20;
// Bytes a piece gathers before they are written with one call, when the body comes in small callbacks: one
// write for each of those costs as much as the transfer itself.
constexpr std::size_t kPieceBuffer = 1 << 20;
// Bytes of one callback that are written straight from libcurl's buffer, without being gathered (a copy).
constexpr std::size_t kDirectWrite = 64 << 10;
// The longest gathered bytes wait on a slow transfer, so that a killed process loses little of what arrived.
constexpr auto kPieceBufferAge = std::chrono::milliseconds(200);

// a + b, or false when the sum is no int64.
bool AddOffsets(std::int64_t a, std::int64_t b, std::int64_t& sum) {
    return !__builtin_add_overflow(a, b, &sum);
}

// Starts (does not wait for) the writeback of the range's written bytes.
void StartWriteback(RangeState& range) {
    range.flushedAt = range.held;
    ::sync_file_range(range.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace

void ConnectionWrites::NoteWriteError(RangeState* range) {
    if (writeErrno != 0)
        return;
    writeErrno = errno ? errno : EIO;
    writeRange = range;
}

Placement::Placed Placement::Place(ConnectionWrites& writes, std::int64_t offset, const char* data, std::size_t size,
                                   Clock::time_point now) {
    std::int64_t end = 0;
    if (offset < 0 || !AddOffsets(offset, static_cast<std::int64_t>(size), end))
        return Placed::PastLargestOffset;
    for (auto* p : writes.pieces) {
        auto& range = *p->range;
        std::lock_guard lock(range.writeMutex);
        auto next = range.RemoteNext(*p);
        if (!range.Takes() || p->Received() >= p->Span() || next < offset || next >= end)
            continue;
        auto stop = std::min(range.RemoteEnd(*p), end);
        const char* from = data + (next - offset);
        std::int64_t n = stop - next;
        writes.placed += n;
        if (p->pending.empty() && n >= static_cast<std::int64_t>(kDirectWrite)) {
            if (!WritePiece(*p, from, static_cast<std::size_t>(n))) {
                writes.NoteWriteError(&range);
                return Placed::WriteFailed;
            }
            n = 0;
        }
        while (n > 0) {
            if (p->pending.capacity() == 0)
                p->pending.reserve(static_cast<std::size_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(kPieceBuffer), p->Span() - p->held)));
            auto room = static_cast<std::int64_t>(p->pending.capacity() - p->pending.size());
            auto take = std::min(n, std::max<std::int64_t>(room, 1));
            if (p->pending.empty())
                p->pendingSince = now;
            p->pending.insert(p->pending.end(), from, from + take);
            from += take;
            n -= take;
            if (p->pending.size() >= p->pending.capacity() || p->Received() >= p->Span() ||
                now - p->pendingSince >= kPieceBufferAge) {
                if (!FlushPiece(*p)) {
                    writes.NoteWriteError(&range);
                    return Placed::WriteFailed;
                }
            }
        }
        // A finished piece lets the MD5 move on over the bytes the next pieces already hold.
        if (p->Complete() && range.md5.Active() && !CatchUpMd5Locked(range)) {
            writes.NoteWriteError(&range);
            return Placed::WriteFailed;
        }
        // A lost record only costs bytes fetched again, never wrong bytes: a failure to write it is not fatal
        // (a failure to write the gathered bytes is). A piece that has just finished is noted at once, so that a
        // process killed while the other pieces still wait keeps it.
        if (range.useRecord && (p->Complete() || Clock::now() - range.recordAt >= kRecordInterval)) {
            if (!FlushRange(range)) {
                writes.NoteWriteError(&range);
                return Placed::WriteFailed;
            }
            NoteProgressLocked(range);
        }
    }
    return Placed::Ok;
}

bool Placement::Flush(ConnectionWrites& writes) {
    bool ok = true;
    for (auto* p : writes.pieces) {
        std::lock_guard lock(p->range->writeMutex);
        if (!FlushPiece(*p)) {
            writes.NoteWriteError(p->range);
            ok = false;
        }
        std::vector<char>().swap(p->pending);
    }
    return ok;
}

void Placement::Hold(ConnectionWrites& writes) {
    for (auto* p : writes.pieces) {
        std::lock_guard lock(p->range->writeMutex);
        p->busy = true;
    }
}

void Placement::Release(ConnectionWrites& writes) {
    for (auto* p : writes.pieces) {
        std::lock_guard lock(p->range->writeMutex);
        std::vector<char>().swap(p->pending);
        p->busy = false;
    }
}

bool Placement::WriteAged(ConnectionWrites& writes, Clock::time_point now) {
    for (auto* p : writes.pieces) {
        auto& range = *p->range;
        std::lock_guard lock(range.writeMutex);
        if (p->pending.empty() || now - p->pendingSince < kPieceBufferAge)
            continue;
        if (!FlushPiece(*p)) {
            writes.NoteWriteError(&range);
            return false;
        }
        if (range.useRecord) {
            range.recordAt = now;
            WriteRecord(range); // a lost record only costs bytes fetched again
        }
    }
    return true;
}

bool Placement::NoteProgress(RangeState& range) {
    std::lock_guard lock(range.writeMutex);
    return NoteProgressLocked(range);
}

bool Placement::CatchUpMd5(RangeState& range) {
    std::lock_guard lock(range.writeMutex);
    return CatchUpMd5Locked(range);
}

void Placement::Settle(RangeState& range) {
    std::lock_guard lock(range.writeMutex);
    if (range.useRecord)
        NoteProgressLocked(range); // what the request left, for the next run
    bool complete = range.AllComplete();
    // A large file's last bytes start their writeback now; a small one's are left to its batch's sync, which
    // writes them with the others of the batch (a call per small file costs more than its writeback).
    if (range.fd >= 0 && complete && range.held - range.flushedAt >= kWritebackStep / 8)
        StartWriteback(range);
    if (range.fd >= 0 && !(complete && range.HoldForSync()))
        range.CloseFile();
}

// Writes the piece's gathered bytes (WritePiece); the buffer is let go once no more bytes come to it.
bool Placement::FlushPiece(Piece& piece) {
    if (piece.pending.empty())
        return true;
    bool ok = WritePiece(piece, piece.pending.data(), piece.pending.size());
    int err = errno;
    piece.pending.clear();
    if (!ok || piece.Complete() || !piece.busy)
        std::vector<char>().swap(piece.pending); // no more bytes come to this buffer
    errno = err;
    return ok;
}

// Writes `size` bytes that come next in the piece, hashing each byte as it is written; false with errno set.
// After a failed write the bytes not written are dropped: `held` says what the file holds and they are fetched
// again.
bool Placement::WritePiece(Piece& piece, const char* data, std::size_t size) {
    auto& range = *piece.range;
    // Bytes of a version that no record names yet: the record comes first, so that a resume asks for that
    // version. Bytes that complete a range written in order need none (it is verified next).
    if (!range.Checked() && !range.remoteRecorded &&
        (range.useRecord ||
         piece.Received() + static_cast<std::int64_t>(piece.pending.empty() ? size : 0) < piece.Span()) &&
        !(range.remote == RemoteVersion{}) && !WriteRecord(range))
        return false;
    const char* from = data;
    auto n = static_cast<std::int64_t>(size);
    bool ok = true;
    while (n > 0) {
        auto at = piece.start + piece.held;
        auto written = range.fd >= 0 ? ::pwrite(range.fd, from, static_cast<std::size_t>(n), at) : -1;
        if (written < 0) {
            if (range.fd < 0)
                errno = EBADF;
            else if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (written == 0) {
            errno = EIO;
            ok = false;
            break;
        }
        if (range.HasCrc())
            piece.crc = Crc32(piece.crc, from, static_cast<std::size_t>(written));
        if (range.md5.Active() && range.md5.Done() == at)
            range.md5.Update(from, static_cast<std::size_t>(written));
        piece.held += written;
        range.held += written;
        m_downloaded += written;
        from += written;
        n -= written;
    }
    int err = errno;
    if (ok && range.held - range.flushedAt >= kWritebackStep)
        StartWriteback(range);
    errno = err;
    return ok;
}

bool Placement::FlushRange(RangeState& range) {
    bool ok = true;
    int err = 0;
    for (auto& p : range.pieces)
        if (!FlushPiece(*p) && ok) {
            ok = false;
            err = errno;
        }
    if (!ok)
        errno = err;
    return ok;
}

// Notes which bytes the range holds. For a range without a checksum the bytes are made durable first, so that
// after a power loss the record never vouches for bytes the disk lacks (with a checksum a mismatch would throw
// them away). False with errno set.
bool Placement::NoteProgressLocked(RangeState& range) {
    range.recordAt = Clock::now();
    if (!FlushRange(range)) // the record never claims bytes the file lacks
        return false;
    return WriteRecord(range);
}

// Writes the record of what the file holds now (the spans, or for a range written in order that the file holds
// its first bytes) and of the remote version they are of; false with errno set.
bool Placement::WriteRecord(RangeState& range) {
    if (range.useRecord && !range.Checked() && range.fd >= 0 && ::fdatasync(range.fd) != 0)
        return false;
    std::vector<HeldSpan> spans;
    for (auto& p : range.pieces)
        spans.push_back({p->start, p->held});
    // A range with a checksum keeps, on a full disk, the record of what it wrote before the disk filled.
    if (!WriteProgressRecord(range.dest, range.size, range.remote, range.useRecord ? &spans : nullptr, range.Checked()))
        return false;
    range.recordOnDisk = true;
    range.remoteRecorded = true;
    return true;
}

bool Placement::CatchUpMd5Locked(RangeState& range) {
    if (!FlushRange(range)) // what is read must be in the file
        return false;
    int fd = range.fd;
    bool own = false;
    bool ok = true;
    for (auto& p : range.pieces) {
        if (p->end <= range.md5.Done())
            continue;
        if (p->start > range.md5.Done())
            break; // a gap: bytes before this piece are missing
        auto upTo = p->start + p->held;
        if (upTo > range.md5.Done()) {
            if (fd < 0) {
                fd = ::open(HeadTempPath(range.dest).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
                own = fd >= 0;
                if (fd < 0) {
                    ok = false;
                    break;
                }
            }
            if (!HashRegion(fd, range.md5.Done(), upTo - range.md5.Done(), nullptr, &range.md5)) {
                ok = false;
                break;
            }
        }
        if (!p->Complete())
            break;
    }
    int err = errno;
    if (own)
        ::close(fd);
    errno = err;
    return ok;
}

} // namespace VorexHttpDl
