#include "platform/render/PngCodec.h"

#include <png.h>
#include <vector>

#include "platform/render/Texture2D.h"

namespace Platform {

PngDecodeResult PngCodec::Decode(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {nullptr, image.message};
    if (image.width == 0 || image.height == 0 || static_cast<std::uint64_t>(image.width) * image.height > kMaxPixels) {
        png_image_free(&image);
        return {nullptr, kTooLarge};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::string error = image.message;
        png_image_free(&image);
        return {nullptr, error};
    }
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    auto texture = std::make_shared<Texture2D>(width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(row) * image.width + x) * 4];
            texture->SetPixel(x, height - 1 - row, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
        }
    return {texture, {}};
}

} // namespace Platform
