// platform/render/Texture2DArray.h
//
// Texture2DArray — a 2D texture array as CPU texels (there is no GPU here): `Depth()` slices ("elements") of
// Width() x Height() texels of one format, each with the same mip chain (level m is max(1, width >> m) by
// max(1, height >> m)), a filter and a wrap mode. New arrays are transparent black. Device copies
// (Graphics::CopyTexture) read and write the slices level by level.
// ShapeOf — the size, slice count, level count and format of a 2D texture (one element) or a texture array, or
// none for any other kind of texture; what copy code checks before it copies.
// Threads: main thread only, like every engine object.
#pragma once
#include <optional>
#include <span>
#include <vector>

#include "platform/render/Texture2D.h"

namespace Platform {

class Texture2DArray : public Texture {
public:
    // Sizes or a depth below 1 throw std::invalid_argument. With `mipChain` the array has the full chain.
    Texture2DArray(int width, int height, int depth, TextureFormat format, bool mipChain);
    // `mipCount` levels, clamped to 1..FullMipCount (0 or less: the full chain).
    Texture2DArray(int width, int height, int depth, TextureFormat format, int mipCount);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Depth() const { return m_depth; }
    TextureFormat Format() const { return m_format; }
    int MipCount() const { return m_mipCount; }
    int MipWidth(int mip) const { return m_width >> mip > 0 ? m_width >> mip : 1; }
    int MipHeight(int mip) const { return m_height >> mip > 0 ? m_height >> mip : 1; }
    FilterMode GetFilterMode() const { return m_filterMode; }
    void SetFilterMode(FilterMode mode) { m_filterMode = mode; }
    TextureWrapMode GetWrapMode() const { return m_wrapMode; }
    void SetWrapMode(TextureWrapMode mode) { m_wrapMode = mode; }

    // The texels of one slice at one level, row by row from the bottom; a slice or level outside the array
    // throws std::out_of_range.
    std::span<Color> GetMipData(int element, int mip);
    std::span<const Color> GetMipData(int element, int mip) const;
    Color GetPixel(int x, int y, int element, int mip = 0) const;
    void SetPixel(int x, int y, int element, int mip, Color color);

private:
    std::size_t Offset(int element, int mip) const;

    int m_width;
    int m_height;
    int m_depth;
    TextureFormat m_format;
    int m_mipCount;
    FilterMode m_filterMode = FilterMode::Bilinear;
    TextureWrapMode m_wrapMode = TextureWrapMode::Repeat;
    // One buffer per level, the slices one after another.
    std::vector<std::vector<Color>> m_levels;
};

struct TextureShape {
    int width = 0;
    int height = 0;
    int elements = 0;
    int mipCount = 0;
    TextureFormat format = TextureFormat::RGBA32;
};
std::optional<TextureShape> ShapeOf(const Texture& texture);

} // namespace Platform
