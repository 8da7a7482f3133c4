// Feeds patch files to the binary-diff patcher's by-path entry against one fixed old file. Invariants: the
// result is one the interface names; a failure leaves no output; a success writes exactly the size its patch
// declares; the old file and the patch are never changed.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/natives/hdiffz/PatchFrame.h"
#include "platform/natives/hdiffz/VorexHdiffz.h"
#include "platform/natives/hdiffz/tests/PatchFixtures.h"

namespace fs = std::filesystem;

namespace {

struct Place {
    std::string old, patch, out;
    std::vector<std::uint8_t> oldBytes;
};

const Place& ThePlace() {
    static const Place place = [] {
        const std::string base = Vorex::Fuzz::ScratchFolder();
        Place p{base + "/old", base + "/patch", base + "/out", Vorex::Testing::Patches::OldFile()};
        Vorex::Fuzz::WriteFile(p.old, p.oldBytes);
        return p;
    }();
    return place;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Place& place = ThePlace();
    const std::span<const std::uint8_t> patch(data, size);
    Vorex::Fuzz::WriteFile(place.patch, patch);
    const int32_t result = patch_entry_with_name(place.old.c_str(), place.patch.c_str(), place.out.c_str());
    if (result < 0 || result >= HDIFFZ_RESULT_LAST)
        Vorex::Fuzz::Violated("a result the interface does not name");
    std::error_code ec;
    if (result != HDIFFZ_OK) {
        if (fs::exists(place.out, ec))
            Vorex::Fuzz::Violated("a failed patch left its output");
    } else {
        std::uint64_t declared = 0;
        if (Vorex::Hdiffz::CheckPatch(patch, place.oldBytes.size(), HDIFFZ_MAX_FILE_SIZE, declared) != HDIFFZ_OK ||
            fs::file_size(place.out, ec) != declared)
            Vorex::Fuzz::Violated("a success whose output is not the declared size");
        fs::remove(place.out, ec);
    }
    if (Vorex::Fuzz::ReadFile(place.old) != place.oldBytes)
        Vorex::Fuzz::Violated("the old file changed");
    return 0;
}
