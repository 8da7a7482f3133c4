/*
 * Holds each mip level of a texture array in one flat buffer, slice after slice, and reads or
 * writes it through bounds-checked views. The constructors fix the level count and allocate every
 * level up front, so later access never resizes a buffer. Pixel access goes through GetMipData,
 * which gets its start from Offset, where slice and level are checked. ShapeOf sits apart and
 * reports the dimensions of either supported texture kind.
 */
#include "platform/render/Texture2DArray.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace Platform {

Texture2DArray::Texture2DArray(int width, int height, int depth, TextureFormat format, bool mipChain)
    : Texture2DArray(width, height, depth, format, mipChain ? 0 : 1) {}

Texture2DArray::Texture2DArray(int width, int height, int depth, TextureFormat format, int mipCount)
    : m_width(width), m_height(height), m_depth(depth), m_format(format) {
    if (width < 1 || height < 1 || depth < 1)
        throw std::invalid_argument("Texture2DArray: width, height and depth must be at least 1");
    const int full = FullMipCount(width, height);
    // For 8 x 4 the full chain is 4 levels (8x4, 4x2, 2x1, 1x1), so a request for 10 gives 4, one
    // for 2 gives 2, and 0 or less gives 4.
    m_mipCount = mipCount > 0 ? std::min(mipCount, full) : full;
    m_levels.resize(static_cast<std::size_t>(m_mipCount));
    for (int m = 0; m < m_mipCount; ++m)
        m_levels[static_cast<std::size_t>(m)].assign(static_cast<std::size_t>(MipWidth(m)) *
                                                         static_cast<std::size_t>(MipHeight(m)) *
                                                         static_cast<std::size_t>(depth),
                                                     Color::Clear());
}

// Counts texels within the level's own buffer: in an 8 x 4 array, level 1 is 4 x 2, so slice 3
// starts at 3 * 4 * 2 = 24.
std::size_t Texture2DArray::Offset(int element, int mip) const {
    if (element < 0 || element >= m_depth || mip < 0 || mip >= m_mipCount)
        throw std::out_of_range("Texture2DArray: slice " + std::to_string(element) + " level " + std::to_string(mip) +
                                " does not exist");
    return static_cast<std::size_t>(element) * static_cast<std::size_t>(MipWidth(mip)) *
           static_cast<std::size_t>(MipHeight(mip));
}

std::span<const Color> Texture2DArray::GetMipData(int element, int mip) const {
    const std::size_t offset = Offset(element, mip);
    return std::span<const Color>(m_levels[static_cast<std::size_t>(mip)])
        .subspan(offset, static_cast<std::size_t>(MipWidth(mip)) * static_cast<std::size_t>(MipHeight(mip)));
}

std::span<Color> Texture2DArray::GetMipData(int element, int mip) {
    const auto view = std::as_const(*this).GetMipData(element, mip);
    // Dropping const is legal here because this overload runs on a non-const array, which owns the
    // texels.
    return {const_cast<Color*>(view.data()), view.size()};
}

Color Texture2DArray::GetPixel(int x, int y, int element, int mip) const {
    // Must come before the coordinate test: it rejects a bad level before MipWidth and MipHeight
    // shift by it.
    const auto data = GetMipData(element, mip);
    if (x < 0 || y < 0 || x >= MipWidth(mip) || y >= MipHeight(mip))
        throw std::out_of_range("Texture2DArray: texel outside the slice");
    return data[static_cast<std::size_t>(y) * static_cast<std::size_t>(MipWidth(mip)) + static_cast<std::size_t>(x)];
}

void Texture2DArray::SetPixel(int x, int y, int element, int mip, Color color) {
    const auto data = GetMipData(element, mip);
    if (x < 0 || y < 0 || x >= MipWidth(mip) || y >= MipHeight(mip))
        throw std::out_of_range("Texture2DArray: texel outside the slice");
    data[static_cast<std::size_t>(y) * static_cast<std::size_t>(MipWidth(mip)) + static_cast<std::size_t>(x)] = color;
}

std::optional<TextureShape> ShapeOf(const Texture& texture) {
    if (const auto* t = dynamic_cast<const Texture2D*>(&texture))
        return TextureShape{t->Width(), t->Height(), 1, t->MipCount(), t->Format()};
    if (const auto* a = dynamic_cast<const Texture2DArray*>(&texture))
        return TextureShape{a->Width(), a->Height(), a->Depth(), a->MipCount(), a->Format()};
    // A Cubemap or a plain Texture ends here, so callers must test the result before reading it.
    return std::nullopt;
}

} // namespace Platform
