// Feeds downloaded picture bytes to the PNG decoder, as a face picture or any web texture reaches it.
// Invariants: a result is either a texture with no error or an error with no texture; a texture's size is
// positive and within the pixel limit.
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result = Platform::PngCodec::Decode({data, size});
    if ((result.texture == nullptr) == result.error.empty())
        Vorex::Fuzz::Violated("a decode gave both or neither of a texture and an error");
    if (result.texture) {
        const auto w = static_cast<std::uint64_t>(result.texture->Width());
        const auto h = static_cast<std::uint64_t>(result.texture->Height());
        if (w == 0 || h == 0 || w * h > Platform::PngCodec::kMaxPixels)
            Vorex::Fuzz::Violated("a texture outside the size limits");
    }
    return 0;
}
