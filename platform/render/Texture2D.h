// platform/render/Texture2D.h
//
// Texture — the base of the engine's texture types, as asset code asks for them by type; Cubemap is a texture
// asset of its own kind (no pixel data is kept for it here).
// Texture2D — a texture as CPU pixel data (there is no GPU here): a width, a height and one colour per
// pixel, row 0 at the bottom. New textures are transparent black. Apply() stands for the upload to the GPU
// and only counts how often it was asked for. A texture with a mip chain has MipCount() levels, level m of
// max(1, width >> m) by max(1, height >> m) texels; level 0 is the pixels above, the smaller levels are kept
// beside them (made on first use, transparent black) so device copies and tests read every level.
// Storage: CopyPixels of a whole texture shares the source's texels instead of copying them; the first change to
// either side (a mutable span, SetPixel, SetPixels32, another copy) gives that side texels of its own, so every
// reader sees exactly what a copy would show. A mutable span therefore holds while the texture is neither copied
// from nor into; take it again after a copy. Freed texel stores are kept (a few, by size) for the next texture or
// change, so textures copied and changed each frame allocate nothing once warm.
// Threads: main thread only, like every engine object.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Platform {

class Texture : public Object {
public:
    using Object::Object;
};

class Cubemap : public Texture {
public:
    using Texture::Texture;
};

// RGBA32: 8 bits per channel; RGBAFloat: four 32-bit floats per texel, whose raw words are kept as they were
// written (data packed into float texels reads back bit for bit). Alpha8: alpha only, 8 bits (SetPixel keeps the
// alpha, quantised, and zero colour). RFloat: one 32-bit float per texel, kept apart as GetRawFloatData (pixels
// read back as (value, 0, 0, 1)). R16: one 16-bit channel on the device; texels are held as colours.
enum class TextureFormat : int { Alpha8 = 1, RGBA32 = 4, R16 = 9, RFloat = 14, RGBAFloat = 20 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

// The number of levels of a full mip chain over a width x height texture: the bit length of the larger side.
int FullMipCount(int width, int height);

class Texture2D : public Texture {
public:
    // Sizes below 1 throw std::invalid_argument.
    Texture2D(int width, int height);
    Texture2D(int width, int height, TextureFormat format, bool mipChain);
    // `mipCount` levels, clamped to 1..FullMipCount (0 or less: the full chain); `linear` is kept as given.
    Texture2D(int width, int height, TextureFormat format, int mipCount, bool linear);
    ~Texture2D() override;
    // A copy is a new object with the same pixels (shared until either changes).
    Texture2D(const Texture2D& other);
    Texture2D& operator=(const Texture2D&) = delete;

    TextureFormat Format() const { return m_format; }
    bool HasMipChain() const { return m_mipCount > 1; }
    int MipCount() const { return m_mipCount; }
    bool IsLinear() const { return m_linear; }
    int MipWidth(int mip) const;
    int MipHeight(int mip) const;
    // The texels of level `mip`, row by row from the bottom; a level outside 0..MipCount() - 1 throws
    // std::out_of_range.
    std::span<Color> GetMipData(int mip);
    std::span<const Color> GetMipData(int mip) const;
    FilterMode GetFilterMode() const { return m_filterMode; }
    void SetFilterMode(FilterMode mode) { m_filterMode = mode; }
    // How samplers address outside 0..1 (kept for the device; the CPU sampler always clamps).
    TextureWrapMode GetWrapMode() const { return m_wrapMode; }
    void SetWrapMode(TextureWrapMode mode) { m_wrapMode = mode; }
    // The texels themselves, row by row from the bottom (Width() times Height() of them): written in place, seen
    // by the next Apply.
    std::span<Color> GetRawTextureData() { return OwnTexels(); }
    std::span<const Color> GetRawTextureData() const { return Texels(); }
    // An RFloat texture's level 0, one float per texel, row by row from the bottom (written in place); any other
    // format throws std::logic_error.
    std::span<float> GetRawFloatData();
    std::span<const float> GetRawFloatData() const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Coordinates outside the texture throw std::out_of_range.
    void SetPixel(int x, int y, Color color);
    Color GetPixel(int x, int y) const;
    // All pixels as 8-bit colours, row by row from the bottom; SetPixels32 throws std::invalid_argument unless it
    // gets exactly Width() times Height() of them.
    std::vector<Color32> GetPixels32() const;
    void SetPixels32(const std::vector<Color32>& pixels);
    // Takes every pixel of a texture of the same size (another size throws std::invalid_argument), sharing the
    // source's texels until either side changes.
    void CopyPixels(const Texture2D& source);
    // Whether this texture's texels are, for now, the same store as `other`'s (a copy not yet written).
    bool SharesTexelsWith(const Texture2D& other) const { return m_texels == other.m_texels; }
    void Apply() { ++m_applyCount; }
    // The engine's plain white 4 x 4 texture, one object for the process (made again after the process reset).
    static const std::shared_ptr<Texture2D>& whiteTexture();
    // The built-in opaque black 4 x 4 texture (one per process, like the white one).
    static const std::shared_ptr<Texture2D>& blackTexture();
    int ApplyCount() const { return m_applyCount; }

    // The counted texels behind a texture (opaque outside Texture2D.cpp).
    struct TexelStore;

private:
    static TexelStore* TakeStore(std::size_t count);
    static void DropStore(TexelStore* store);
    std::size_t Index(int x, int y) const;
    const std::vector<Color>& Texels() const;
    // The texels, made this texture's own first when they are shared.
    std::vector<Color>& OwnTexels();

    int m_width;
    int m_height;
    TexelStore* m_texels = nullptr;
    // RFloat texels; empty for every other format.
    std::vector<float> m_floats;
    int m_applyCount = 0;
    TextureFormat m_format = TextureFormat::RGBA32;
    int m_mipCount = 1;
    bool m_linear = false;
    // Levels 1 and up, made when first asked for.
    mutable std::vector<std::vector<Color>> m_mips;
    FilterMode m_filterMode = FilterMode::Bilinear;
    TextureWrapMode m_wrapMode = TextureWrapMode::Repeat;
};

} // namespace Platform
