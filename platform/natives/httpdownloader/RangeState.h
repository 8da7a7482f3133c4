// platform/natives/httpdownloader/RangeState.h
//
// RangeState — one range of a run: its destination, the spans of it that requests fetch (`Piece`), its open
// temporary file, its hashes, and where it stands (verified, done, failed, waiting to start again).
// Threads: a range belongs to its transfer. Its spans, file, hashes, progress record and remote version are
// changed under `writeMutex` wherever a connection may be placing bytes of it (Placement, the version check),
// so that connections placing bytes of one range never meet unguarded; a `Piece` takes bytes only from the
// connection that holds it (`busy`). `failed` and `restart`, which the transfer sets while connections place,
// are atomics. The rest is the transfer's own, changed while no connection holds the range.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/natives/httpdownloader/Checksums.h"
#include "platform/natives/httpdownloader/DestPaths.h"
#include "platform/natives/httpdownloader/DownloadJob.h"

namespace VorexHttpDl {

using Clock = std::chrono::steady_clock;

// Complete files kept open for their batch's sync across the process: half the descriptor limit (a fixed
// count would either pass a phone's 1,024 or cost a reopen per file past it on a desktop's tens of thousands);
// past it a file is closed and opened again when its batch is submitted.
std::int32_t MaxFilesHeldForSync();

struct RangeState;

// Bytes [start, end) of a range, written at their offsets of the range's temporary file.
struct Piece {
    RangeState* range = nullptr;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t held = 0; // bytes [start, start + held) are in the file
    unsigned long crc = 0; // CRC32 of those bytes, when the range has one to match
    bool busy = false;
    std::vector<char> pending;        // bytes after `held` that arrived but are not written yet
    Clock::time_point pendingSince{}; // when the first of them arrived

    std::int64_t Span() const { return end - start; }
    bool Complete() const { return held >= Span(); }
    // Bytes that arrived, written or not: where the next byte of the piece goes.
    std::int64_t Received() const { return held + static_cast<std::int64_t>(pending.size()); }
};

struct RangeState {
    RangeSpec spec;
    std::string dest;
    std::int64_t size = 0;
    std::vector<std::unique_ptr<Piece>> pieces; // ascending start
    std::mutex writeMutex;                      // see Threads above
    int fd = -1;                                // "<dest>.temp", open while a request writes to it
    bool heldForSync = false;                   // `fd` is kept open for the batch's sync (counted)
    bool useRecord = false;                     // pieces written out of order: the progress record tells
    Clock::time_point recordAt{};
    Md5Stream md5;              // MD5 of bytes [0, md5.Done()), when the range has one to match
    std::int64_t held = 0;      // bytes written in this run
    std::int64_t flushedAt = 0; // `held` when writeback was last started
    bool verified = false;      // checksum matched; waiting for its rename
    bool done = false;
    std::atomic<bool> failed{false};
    std::int32_t checkFailures = 0; // downloads of the whole range that did not match its checksum
    bool recordOnDisk = false;      // a progress record of this range may be on disk (removed with the range)
    // Without a checksum only the remote file's version tells its bytes apart from another version's: the
    // version the held bytes are of, whether the record on disk names it, and, once an answer of another
    // version came, the version to start again with when no request holds a piece any more.
    RemoteVersion remote;
    bool remoteRecorded = false;
    // Bytes of it were in its temporary file before this run asked for any: a server that names no version
    // gives nothing to match them with.
    bool takenOver = false;
    std::atomic<bool> restart{false};
    RemoteVersion restartWith;

    std::int64_t RemoteStart(const Piece& p) const { return spec.from + p.start + p.held; }
    std::int64_t RemoteNext(const Piece& p) const { return spec.from + p.start + p.Received(); }
    std::int64_t RemoteEnd(const Piece& p) const { return spec.from + p.end; } // exclusive
    ~RangeState() { CloseFile(); }
    void CloseFile();
    // Keeps the open file of a complete range for its batch's sync, when the process holds few such files.
    bool HoldForSync();
    bool HasCrc() const { return spec.hasCrc32; }
    bool Checked() const { return spec.hasCrc32 || !spec.md5.empty(); }
    // Bytes for it are still placed: neither failed nor waiting to start again.
    bool Takes() const { return !failed && !restart; }
    bool HoldsBytes() const {
        return std::any_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->Received() > 0; });
    }
    bool AnyBusy() const {
        return std::any_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->busy; });
    }
    bool AllComplete() const {
        return std::all_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->Complete(); });
    }
    // Every byte is in and no request still holds a piece: ready to verify.
    bool ReadyToFinish() const {
        return !done && !failed && !verified &&
               std::all_of(pieces.begin(), pieces.end(), [](const auto& p) { return p->Complete() && !p->busy; });
    }
};

} // namespace VorexHttpDl
