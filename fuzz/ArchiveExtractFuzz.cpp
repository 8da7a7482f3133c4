// Feeds archive files (zip, tar, compressed tars and single compressed files) to the native extractor through
// its C interface, into an output folder that sits among other files. Invariants: nothing outside the output
// folder changes (its neighbours, the folder above them, their link counts and bytes), and everything the
// extractor leaves in the output folder really leads into it, links followed.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/natives/archive/VorexArchive.h"

namespace fs = std::filesystem;

namespace {

struct Place {
    std::string top;     // the folder whose whole tree must stay as it was, output folder aside
    std::string output;  // top/box/out
    std::string archive; // where each input is written (outside `top`)
    std::string realOutput;
    Vorex::Fuzz::TreeSnapshot before;
};

Place& ThePlace() {
    static Place place = [] {
        const std::string base = Vorex::Fuzz::ScratchFolder();
        Place p;
        p.top = base + "/top";
        p.output = p.top + "/box/out";
        // Raw streams are written under the archive's name without its compression suffix.
        p.archive = base + "/input.gz";
        fs::create_directories(p.top + "/box/sibling");
        fs::create_directories(p.output);
        Vorex::Fuzz::WriteFile(p.top + "/box/neighbour.txt", "next to the output");
        Vorex::Fuzz::WriteFile(p.top + "/box/sibling/a.txt", "beside the output");
        Vorex::Fuzz::WriteFile(p.top + "/above.txt", "above the output");
        fs::create_symlink("sibling", p.top + "/box/sibling-link");
        if (!Vorex::Fuzz::RealLocation(p.output, p.realOutput))
            Vorex::Fuzz::Violated("the output folder cannot be resolved");
        p.before = Vorex::Fuzz::Snapshot(p.top, p.output);
        return p;
    }();
    return place;
}

// Every path below the output folder must lead into it.
void CheckOutputStaysInside(const Place& place) {
    std::error_code ec;
    auto it = fs::recursive_directory_iterator(place.output, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string real;
        if (Vorex::Fuzz::RealLocation(it->path().string(), real))
            Vorex::Fuzz::Check(Vorex::Fuzz::IsWithin(real, place.realOutput),
                               "extracted " + it->path().string() + " leads to " + real);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VorexArchiveRegistLogCallback(nullptr);
    ThePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Place& place = ThePlace();
    Vorex::Fuzz::WriteFile(place.archive, std::span(data, size));

    const std::int32_t job = GenerateVorexArchiveExtractHelper(place.archive.c_str());
    VorexArchiveSetOutputPath(job, place.output.c_str());
    VorexArchiveSetPassword(job, "fuzz-password");
    VorexArchiveSetFirstUnzipFileName(job, "first.txt");
    (void)VorexArchiveCalcAllFileSize(job);
    VorexArchiveExtract(job);
    DeleteVorexArchiveExtractHelper(job);

    const std::string changed = Vorex::Fuzz::Difference(place.before, Vorex::Fuzz::Snapshot(place.top, place.output));
    Vorex::Fuzz::Check(changed.empty(), "extraction reached outside its output folder: " + changed);
    CheckOutputStaysInside(place);
    Vorex::Fuzz::EmptyFolder(place.output);
    return 0;
}
