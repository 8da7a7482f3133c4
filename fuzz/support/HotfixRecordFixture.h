// fuzz/support/HotfixRecordFixture.h
//
// The hot-fix progress record the fuzz target and its seeds share: the journal seeds name this record's bytes
// in their header, so both sides must build it the same way.
#pragma once
#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/hotfix/record/HFPatchInfoFB_generated.h"

namespace Vorex::Fuzz {

// The fuzz target's writable root.
inline const std::string kHotfixRoot = "/fuzz/OuterPackage";

// A record with version 1.0.2 at the patch step (`paths` both unfinished and failed, one unzip task) and 1.0.3.
inline std::vector<std::uint8_t> HotfixRecord(const std::vector<std::string>& paths, const std::string& archive,
                                              const std::string& unzip) {
    namespace fb = Vorex::Framework::Hotfix::FB;
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<fb::DiffInfoFB>> changes;
    for (const std::string& path : paths)
        changes.push_back(
            fb::CreateDiffInfoFBDirect(b, path.c_str(), "0123456789abcdef0123456789abcdef", 12, "http://s/a", 2));
    std::vector<flatbuffers::Offset<fb::UnzipTaskFB>> tasks = {
        fb::CreateUnzipTaskFBDirect(b, "1.0.2", "VorexFullPackage__", archive.c_str(), unzip.c_str(), 1)};
    std::vector<flatbuffers::Offset<fb::HFPatchProgressInfoFB>> entries = {
        fb::CreateHFPatchProgressInfoFBDirect(b, "1.0.2", 2, &changes, &changes, &tasks),
        fb::CreateHFPatchProgressInfoFBDirect(b, "1.0.3", 1)};
    std::vector<flatbuffers::Offset<fb::HFErrorMsgFB>> errors = {fb::CreateHFErrorMsgFBDirect(b, 5, "first")};
    fb::FinishHFPatchInfoFBBuffer(b, fb::CreateHFPatchInfoFBDirect(b, &entries, &errors));
    return std::vector<std::uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

// The good record: the seed "good" and the record every journal input is replayed over.
inline std::vector<std::uint8_t> HotfixGoodRecord() {
    return HotfixRecord({"a/b.txt", "c.bin"}, kHotfixRoot + "/HotFixTemp/DownloadTemp/1.0.1/1.0.2_m.zip",
                        kHotfixRoot + "/HotFixTemp/UnzipTemp");
}

} // namespace Vorex::Fuzz
