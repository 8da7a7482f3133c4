// libFuzzer target for the shape check of supplementary metadata: arbitrary bytes as a metadata image. Every
// input must end in a code; an image accepted must write back to exactly the bytes given. Any other error, a crash
// or a sanitizer report is a finding. Seeds: images as the content builder writes them and the hostile shapes of
// the image tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/support/FuzzSupport.h"
#include "platform/codeload/MetadataImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Platform::CodeLoad;
    MetadataImage image;
    if (MetadataImage::CheckShape(std::span(data, size), &image) != LoadImageErrorCode::OK)
        return 0;
    const auto written = image.Write();
    Vorex::Fuzz::Check(written.size() == size && std::equal(written.begin(), written.end(), data),
                       "an accepted image writes back to other bytes");
    return 0;
}
