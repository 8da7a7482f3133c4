// framework/hotfix/model/PatchProgressRecord.h
//
// PatchProgressRecord — the progress record's bytes: one finished FlatBuffers buffer with root HFPatchInfoFB
// (record/HFPatchInfoFB.fbs), no size prefix, no file identifier. Build writes a model; Read verifies a buffer and
// appends what it holds to an empty model. It sits beside the model: it reads and fills HFPatchInfo's lists, and
// the model saves itself through it on every change.
//
// What the record keeps of a change: path, MD5, size, address and type; the first-package and every-package flags
// and the tags are not kept (they matter only while a manifest is merged). Errors are kept as type and
// BaseMessage: those of earlier runs first, then this run's; all of them read back as earlier runs' errors.
//
// The journal beside the record (record path + kJournalSuffix) holds the per-file changes made since the record
// was last written whole, so one change costs one small durable append instead of a rewrite of the whole record.
// It opens with a header naming the record it applies over (size and CRC-32): a journal whose record was
// replaced since (a run killed between the record's rewrite and the journal's reset) is stale and not replayed.
// Then one frame per change: payload size and CRC-32 (little-endian u32 each), then the payload (kind, the
// entry's version, the change). A last frame that runs past the end is a torn append and is ignored; any other
// damage is a read failure.
// Threads: called by HFPatchInfo under its lock.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/hotfix/HotfixFwd.h"

namespace Vorex::Framework::Hotfix {

class PatchProgressRecord {
public:
    // Failure texts of Read and ReadJournal (logged after HFPatchInfo::kLoadFailed).
    static constexpr const char* kNotVerified = "the record is not a valid HFPatchInfoFB buffer";
    static constexpr const char* kJournalDamaged = "the record's journal is damaged";
    static constexpr const char* kJournalMismatch = "the record's journal does not match the record";
    // The journal's file: the record's path followed by this.
    static constexpr const char* kJournalSuffix = ".journal";

    // The changes a journal frame holds; each is what the HFPatchInfo call of the same name does to the current
    // entry.
    enum class JournalChange : std::uint8_t { FinishPatch = 1, PatchFailed = 2, FinishDownload = 3 };

    struct JournalRead {
        bool stale = false;      // written over another record: nothing replayed
        std::size_t changes = 0; // frames replayed
        bool tornTail = false;   // a last, partly written frame was ignored
    };

    static std::vector<std::uint8_t> Build(const HFPatchInfo& info);
    // Room for a record's `size` bytes, not zero-filled, aligned for every scalar a record holds.
    static std::shared_ptr<std::uint8_t[]> NewBuffer(std::size_t size);
    // Verifies `bytes` (each change just before it is read) and appends entry by entry and then the errors.
    // Raises on a buffer that fails verification (nothing read), a list that holds a virtual path twice, or an
    // archive or unpack path that is not under `writableRoot` (VirtualPath::ResolveReal); entries appended before
    // the failure stay.
    static void Read(std::span<const std::uint8_t> bytes, const std::string& writableRoot, HFPatchInfo& into);
    // The same over the `size` bytes of `record`, which the entries read keep: their changes' texts are viewed
    // where they lie instead of copied.
    static void Read(const std::shared_ptr<const std::uint8_t[]>& record, std::size_t size,
                     const std::string& writableRoot, HFPatchInfo& into);

    // An empty journal over the record `record` (its bytes as stored).
    static std::vector<std::uint8_t> JournalHeader(std::span<const std::uint8_t> record);
    // One frame: `change` of `info` in the entry of version `version`.
    static std::vector<std::uint8_t> JournalFrame(JournalChange change, const std::string& version,
                                                  const DiffInfo& info);
    // Replays `journal` over `into`, which holds `record` as read. Raises (kJournalDamaged, kJournalMismatch) on a
    // damaged header or frame, or a change the current entry cannot take; frames replayed before stay.
    static JournalRead ReadJournal(std::span<const std::uint8_t> journal, std::span<const std::uint8_t> record,
                                   HFPatchInfo& into);

private:
    // Applies one frame's payload to the current entry of `into`.
    static void Replay(std::span<const std::uint8_t> payload, HFPatchInfo& into);
};

} // namespace Vorex::Framework::Hotfix
