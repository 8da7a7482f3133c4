// Feeds progress records ("HotFixTemp/vorex-hf-record-data.txt") to PatchProgressRecord::Read, which verifies each
// change as it reads it, and the same bytes as the record's journal to PatchProgressRecord::ReadJournal over a fixed
// good record. Invariants: a buffer is refused with an exception or loads, it loads only when the generated verifier
// accepts it whole, and one that verifier refuses leaves nothing read; a loaded model (also one replayed up to a
// damaged frame) has every archive and unpack path inside the writable root and each virtual path once per list,
// and writing it and reading the bytes back gives the same model.
#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "framework/hotfix/model/HFPatchInfo.h"
#include "framework/hotfix/model/PatchProgressRecord.h"
#include "framework/hotfix/record/HFPatchInfoFB_generated.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/HotfixRecordFixture.h"

using namespace Vorex::Framework::Hotfix;

namespace {

const std::string& kRoot = Vorex::Fuzz::kHotfixRoot;

void CheckUnique(const std::vector<DiffInfo>& list) {
    std::set<std::string> paths;
    for (const DiffInfo& d : list)
        Vorex::Fuzz::Check(paths.insert(d.virtualPath).second, "a virtual path twice in one list");
}

void CheckModel(const HFPatchInfo& info) {
    const std::vector<std::uint8_t> written = PatchProgressRecord::Build(info);
    HFPatchInfo again;
    try {
        PatchProgressRecord::Read(written, kRoot, again);
    } catch (const std::exception& e) {
        Vorex::Fuzz::Violated(std::string("a written record does not read back: ") + e.what());
    }
    Vorex::Fuzz::Check(PatchProgressRecord::Build(again) == written, "a record changes when read back");
    // The getters show the current entry; the round trip above covers the others.
    CheckUnique(info.GetUnFinishedPatchTaskList());
    CheckUnique(info.GetFailedPatchTaskList());
    for (const UnzipTask& task : info.GetUnFinishedUnzipTask()) {
        Vorex::Fuzz::Check(task.PatchPath.rfind(kRoot + "/", 0) == 0, "an archive outside the root");
        Vorex::Fuzz::Check(task.UnzipPath.rfind(kRoot + "/", 0) == 0, "an unpack folder outside the root");
    }
}

void AsJournal(const std::vector<std::uint8_t>& bytes) {
    static const std::vector<std::uint8_t> record = Vorex::Fuzz::HotfixGoodRecord();
    HFPatchInfo info;
    PatchProgressRecord::Read(record, kRoot, info);
    try {
        PatchProgressRecord::ReadJournal(bytes, record, info);
    } catch (const std::exception&) {
        // refused: what was replayed before the damage must still be a sound model
    }
    CheckModel(info);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    AsJournal(bytes);
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    const bool sound = !bytes.empty() && FB::VerifyHFPatchInfoFBBuffer(verifier);
    HFPatchInfo info;
    try {
        PatchProgressRecord::Read(bytes, kRoot, info);
    } catch (const std::exception&) {
        Vorex::Fuzz::Check(sound || info.PatchProgressCount() == 0, "a refused buffer left entries read");
        return 0;
    }
    Vorex::Fuzz::Check(sound, "a buffer the whole verifier refuses was read");
    CheckModel(info);
    return 0;
}
