// libFuzzer target for the code manifest as it arrives in a package or a patch: arbitrary bytes parsed as a
// manifest. Every input must end in a manifest or in none; a manifest written back must read back equal. Any
// other error, a crash or a sanitizer report is a finding. Seeds: manifests as the content builder writes them and
// the hostile shapes of the manifest tests.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/codeload/CodeManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Platform::CodeLoad::CodeManifest;
    const auto manifest = CodeManifest::Parse(std::span(data, size));
    if (!manifest)
        return 0;
    const std::string text = manifest->ToJson();
    const auto again = CodeManifest::Parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    using Vorex::Fuzz::Check;
    Check(again.has_value(), "a manifest written back does not parse");
    Check(again->version == manifest->version, "a manifest written back reads another version");
    Check(again->files.size() == manifest->files.size(), "a manifest written back reads another number of files");
    for (std::size_t i = 0; i < manifest->files.size(); ++i) {
        const auto& a = manifest->files[i];
        const auto& b = again->files[i];
        Check(a.path == b.path && a.size == b.size && a.storedSha256 == b.storedSha256 &&
                  a.plainSha256 == b.plainSha256,
              "file " + std::to_string(i) + " (" + Vorex::Fuzz::Printable(a.path) +
                  ") of a manifest written back reads differently");
    }
    return 0;
}
