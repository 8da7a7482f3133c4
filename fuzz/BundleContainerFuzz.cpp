// Feeds asset-bundle containers (platform/bundles/BundleFormat.h) to the header parser and the engine manifest's
// parser. Invariants: a header is refused with a reason or parses; a parsed header lies inside the bytes given,
// and every asset's data lies after the header and inside the bundle; a parsed manifest's dependency indices all
// point into its bundle list.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/bundles/BundleFormat.h"

namespace Format = Platform::BundleFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    if (const auto header = Format::Parse(bytes, size, error)) {
        Vorex::Fuzz::Check(header->headerSize <= size, "the header runs past the bytes");
        for (const auto& a : header->assets)
            Vorex::Fuzz::Check(a.dataOffset >= header->headerSize && a.dataOffset <= size &&
                                   a.dataSize <= size - a.dataOffset,
                               "an asset lies outside the bundle");
    } else {
        Vorex::Fuzz::Check(!error.empty(), "a refusal without a reason");
    }
    if (const auto manifest = Format::ParseManifest(bytes, error))
        for (const auto& b : *manifest)
            for (auto d : b.dependencies)
                Vorex::Fuzz::Check(d < manifest->size(), "a dependency index outside the list");
    return 0;
}
