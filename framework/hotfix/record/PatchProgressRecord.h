// framework/hotfix/record/PatchProgressRecord.h
//
// PatchProgressRecord — the progress record's bytes: one finished FlatBuffers buffer with root HFPatchInfoFB
// (record/HFPatchInfoFB.fbs), no size prefix, no file identifier. Build writes a model; Read verifies a buffer and
// appends what it holds to an empty model.
//
// What the record keeps of a change: path, MD5, size, address and type; the first-package and every-package flags
// and the tags are not kept (they matter only while a manifest is merged). Errors are kept as type and
// BaseMessage: those of earlier runs first, then this run's; all of them read back as earlier runs' errors.
// Threads: called by HFPatchInfo under its lock.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/hotfix/HotfixFwd.h"

namespace Vorex::Framework::Hotfix {

class PatchProgressRecord {
public:
    // Failure texts of Read (logged after HFPatchInfo::kLoadFailed).
    static constexpr const char* kNotVerified = "the record is not a valid HFPatchInfoFB buffer";

    static std::vector<std::uint8_t> Build(const HFPatchInfo& info);
    // Verifies `bytes`, then appends entry by entry and then the errors. Raises on a buffer that fails
    // verification (nothing read), a list that holds a virtual path twice, or an archive or unpack path that is
    // not under `writableRoot` (VirtualPath::ResolveReal); entries appended before the failure stay.
    static void Read(std::span<const std::uint8_t> bytes, const std::string& writableRoot, HFPatchInfo& into);
};

} // namespace Vorex::Framework::Hotfix
