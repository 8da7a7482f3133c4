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

namespace {

Vorex::Fuzz::ExtractionPlace& ThePlace() {
    static Vorex::Fuzz::ExtractionPlace place = Vorex::Fuzz::MakeExtractionPlace("input.zip");
    return place;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ThePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Vorex::Framework::Hotfix::UnzipErrorFlags;
    auto& place = ThePlace();
    Vorex::Fuzz::WriteFile(place.archive, std::span(data, size));

    auto worker = std::make_shared<Vorex::Framework::Hotfix::ZipUnzipWorker>(place.archive, 2);
    Platform::ManualResetEvent finished;
    worker->Setup(place.output, [&finished] { finished.Set(); }, "first.txt", {});
    worker->Start();
    finished.WaitOne();

    const std::uint64_t written = Vorex::Fuzz::CheckExtractionStayedInside(place, "unpacking");
    if (worker->ErrorFlags() == UnzipErrorFlags::None)
        Vorex::Fuzz::Check(written <= static_cast<std::uint64_t>(worker->TotalSize()),
                           "more bytes unpacked than the entries declare");
    Vorex::Fuzz::EmptyFolder(place.output);
    return 0;
}
