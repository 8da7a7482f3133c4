// platform/natives/httpdownloader/Placement.h
//
// Placement — puts the bytes of an answer where they belong: at their offsets of each range's temporary file,
// hashed as they are written, gathered first when they come in small callbacks, with the progress record of a
// range written out of order kept up to date.
// Each connection places through its own ConnectionWrites: the spans it holds and the first write that failed
// for it. One connection's bytes are placed without touching another connection's ConnectionWrites; what the
// connections share of a range (its file, hashes, record and version, and its other spans when they are
// flushed for the record) is taken under the range's `writeMutex` inside Placement, one range at a time, and
// the downloaded count is an atomic. So connections placing different ranges never wait for one another, and
// two placing one range take turns.
// Threads: Hold, Place, Flush, Release and WriteAged may run for different connections on different threads;
// the calls on a range (NoteProgress, CatchUpMd5, Settle) from any thread. Errors never leave Placement as a
// failure of the run: they are noted on the connection (or returned with errno set) for the transfer to report.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/natives/httpdownloader/RangeState.h"

namespace VorexHttpDl {

// What one connection places: the spans it holds (`busy`, in the order they were asked), the bytes of them
// that came, and the first write that failed. Written only by calls made for this connection.
struct ConnectionWrites {
    std::vector<Piece*> pieces;
    std::int64_t placed = 0;
    int writeErrno = 0;
    RangeState* writeRange = nullptr; // whose write failed with writeErrno

    // Keeps the first failure: errno (EIO when none is set) and the range it hit.
    void NoteWriteError(RangeState* range);
};

class Placement {
public:
    explicit Placement(std::atomic<std::int64_t>& downloaded) : m_downloaded(downloaded) {}

    enum class Placed { Ok, PastLargestOffset, WriteFailed };
    // Places what the connection's spans expect of bytes [offset, offset + size) of the remote file. A large
    // callback is written straight from libcurl's buffer; small ones are gathered, and a span's gathered bytes
    // are written, and hashed, when its buffer is full, when it is complete, or when they are older than a
    // moment at `now`. WriteFailed notes the error on `writes`.
    Placed Place(ConnectionWrites& writes, std::int64_t offset, const char* data, std::size_t size,
                 Clock::time_point now);
    // Writes what the connection gathered; the first write error is kept on `writes`.
    bool Flush(ConnectionWrites& writes);
    // Marks the connection's spans held by it (`busy`), before its first byte can come.
    void Hold(ConnectionWrites& writes);
    // Lets go of the connection's buffers and of its spans: no more bytes come to them.
    void Release(ConnectionWrites& writes);
    // Place looks at the age of gathered bytes only when more bytes come: this writes those old enough at `now`
    // on a connection that went quiet, and records a range fetched in several spans at once. False (noted on
    // `writes`) when a write failed.
    bool WriteAged(ConnectionWrites& writes, Clock::time_point now);

    // Notes which bytes the range holds; false with errno set.
    bool NoteProgress(RangeState& range);
    // Hashes from the file what the MD5 has not reached yet but the spans hold, in order; false with errno set.
    bool CatchUpMd5(RangeState& range);
    // For a range no connection holds any more: records what the connections left, starts the writeback of a
    // complete range's last bytes and keeps its file open for its batch's sync (while the process holds few
    // such files), else closes it.
    void Settle(RangeState& range);

private:
    bool FlushPiece(Piece& piece);
    bool WritePiece(Piece& piece, const char* data, std::size_t size);
    bool FlushRange(RangeState& range);
    bool WriteRecord(RangeState& range);
    bool NoteProgressLocked(RangeState& range);
    bool CatchUpMd5Locked(RangeState& range);

    std::atomic<std::int64_t>& m_downloaded; // the job's count of the bytes held
};

} // namespace VorexHttpDl
