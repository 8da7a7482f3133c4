// Feeds archive files (zip, tar, compressed tars and single compressed files) to the native extractor through
// its C interface, into an output folder that sits among other files. Invariants: nothing outside the output
// folder changes (its neighbours, the folder above them, their link counts and bytes), and everything the
// extractor leaves in the output folder really leads into it, links followed.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/natives/archive/VorexArchive.h"

namespace {

Vorex::Fuzz::ExtractionPlace& ThePlace() {
    // Raw streams are written under the archive's name without its compression suffix.
    static Vorex::Fuzz::ExtractionPlace place = Vorex::Fuzz::MakeExtractionPlace("input.gz");
    return place;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VorexArchiveRegistLogCallback(nullptr);
    ThePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& place = ThePlace();
    Vorex::Fuzz::WriteFile(place.archive, std::span(data, size));

    const std::int32_t job = GenerateVorexArchiveExtractHelper(place.archive.c_str());
    VorexArchiveSetOutputPath(job, place.output.c_str());
    VorexArchiveSetPassword(job, "fuzz-password");
    VorexArchiveSetFirstUnzipFileName(job, "first.txt");
    (void)VorexArchiveCalcAllFileSize(job);
    VorexArchiveExtract(job);
    DeleteVorexArchiveExtractHelper(job);

    Vorex::Fuzz::CheckExtractionStayedInside(place, "extraction");
    Vorex::Fuzz::EmptyFolder(place.output);
    return 0;
}
