// Feeds zip archives to the update's zip worker (the names of their entries come from downloads), unpacking into
// an output folder that sits among other files. Invariants: the worker always finishes, nothing outside the output
// folder changes, everything it leaves there leads into it, and a run without error flags wrote no more bytes
// than the entries declare.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/hotfix/unzip/ZipUnzipWorker.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/threading/Events.h"

namespace fs = std::filesystem;

namespace {

struct Place {
    std::string top;
    std::string output; // top/box/out
    std::string archive;
    std::string realOutput;
    Vorex::Fuzz::TreeSnapshot before;
};

Place& ThePlace() {
    static Place place = [] {
        const std::string base = Vorex::Fuzz::ScratchFolder();
        Place p;
        p.top = base + "/top";
        p.output = p.top + "/box/out";
        p.archive = base + "/input.zip";
        fs::create_directories(p.top + "/box/sibling");
        fs::create_directories(p.output);
        Vorex::Fuzz::WriteFile(p.top + "/box/neighbour.txt", "next to the output");
        Vorex::Fuzz::WriteFile(p.top + "/above.txt", "above the output");
        fs::create_symlink("sibling", p.top + "/box/sibling-link");
        if (!Vorex::Fuzz::RealLocation(p.output, p.realOutput))
            Vorex::Fuzz::Violated("the output folder cannot be resolved");
        p.before = Vorex::Fuzz::Snapshot(p.top, p.output);
        return p;
    }();
    return place;
}

std::uint64_t BytesUnder(const std::string& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec))
            total += it->file_size(ec);
        std::string real;
        if (Vorex::Fuzz::RealLocation(it->path().string(), real))
            Vorex::Fuzz::Check(Vorex::Fuzz::IsWithin(real, ThePlace().realOutput),
                               "unpacked " + it->path().string() + " leads to " + real);
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ThePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Vorex::Framework::Hotfix::UnzipErrorFlags;
    Place& place = ThePlace();
    Vorex::Fuzz::WriteFile(place.archive, std::span(data, size));

    auto worker = std::make_shared<Vorex::Framework::Hotfix::ZipUnzipWorker>(place.archive, 2);
    Platform::ManualResetEvent finished;
    worker->Setup(place.output, [&finished] { finished.Set(); }, "first.txt", {});
    worker->Start();
    finished.WaitOne();

    const std::string changed = Vorex::Fuzz::Difference(place.before, Vorex::Fuzz::Snapshot(place.top, place.output));
    Vorex::Fuzz::Check(changed.empty(), "unpacking reached outside its output folder: " + changed);
    const std::uint64_t written = BytesUnder(place.output);
    if (worker->ErrorFlags() == UnzipErrorFlags::None)
        Vorex::Fuzz::Check(written <= static_cast<std::uint64_t>(worker->TotalSize()),
                           "more bytes unpacked than the entries declare");
    Vorex::Fuzz::EmptyFolder(place.output);
    return 0;
}
