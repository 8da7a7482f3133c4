// Feeds untrusted bytes to the image reader as a web image body or a cached file would arrive. Invariant: no
// throw; a picture comes back only with an empty error, from a complete PNG or JPEG header whose size it has and
// whose width times height is within the limit; a refusal always says why. A decoded picture written as PNG
// reads back to the same pixels. Built twice: with the limit cut to 256 x 256 pixels, so that each input is quick,
// and as fuzz_image_decode_production_limit (VOREX_FUZZ_PRODUCTION_LIMITS) with the readers' own limit.
#include <cstdint>
#include <span>

#include "fuzz/support/FuzzSupport.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"

using Platform::ImageConversion;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
#ifdef VOREX_FUZZ_PRODUCTION_LIMITS
    const Platform::ImageLimits limits{};
#else
    const Platform::ImageLimits limits{256 * 256};
#endif
    auto header = ImageConversion::ReadHeader(bytes);
    auto decoded = ImageConversion::LoadImage(bytes, limits);
    if (!decoded.texture) {
        Vorex::Fuzz::Check(!decoded.error.empty(), "a refusal without a reason");
        return 0;
    }
    Vorex::Fuzz::Check(decoded.error.empty(), "a picture with an error");
    Vorex::Fuzz::Check(header.has_value(), "a picture without a header");
    Vorex::Fuzz::Check(static_cast<std::uint32_t>(decoded.texture->Width()) == header->width &&
                           static_cast<std::uint32_t>(decoded.texture->Height()) == header->height,
                       "a picture of another size than its header");
    Vorex::Fuzz::Check(std::uint64_t{header->width} * header->height <= limits.maxPixels, "a picture over the limit");
    auto again = ImageConversion::LoadImage(ImageConversion::EncodeToPNG(*decoded.texture), limits);
    Vorex::Fuzz::Check(again.texture && again.texture->GetPixels32() == decoded.texture->GetPixels32(),
                       "the written PNG reads back differently");
    return 0;
}
