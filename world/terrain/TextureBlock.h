// world/terrain/TextureBlock.h
//
// TextureBlockBase — one destination texture seen as a grid of at most 4 x 4 cells (each side clamped to 1..4).
// Check refuses a source whose format, size or cell does not fit, with one informational log line, in that order;
// SetElement copies a fitting source with all its mip levels through GraphicsEX and leaves the destination as it
// was for a refused one. Texture2DArrayBlock — the cells are the slices of a texture array, slice = col + row x
// columns. Texture2DBlock — the cells are squares of a 2D atlas, cell (row, col) starting at texel
// (col x width, row x height).
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/render/Texture2D.h"
#include "platform/render/Texture2DArray.h"

namespace ElvoraEngine {
class IAssetRef;
}

namespace Elvora {

class TextureBlockBase {
public:
    static constexpr const char* kFormatMismatch = "Format does not match";
    static constexpr const char* kResolutionMismatch = "Resolution does not match";

    TextureBlockBase(std::int32_t row, std::int32_t col);
    virtual ~TextureBlockBase() = default;

    std::int32_t Col() const { return colNumber; }
    std::int32_t Row() const { return rowNumber; }

    virtual bool Check(const Platform::Texture& src, int row, int col) const = 0;
    virtual void SetElement(const Platform::Texture& src, int row, int col) = 0;
    virtual std::shared_ptr<Platform::Texture> GetTexture() const = 0;

    // A grid side as the blocks take it: below 2 is 1, above 4 is 4.
    static std::int32_t ClampSide(std::int32_t value);

    std::int32_t colNumber;
    std::int32_t rowNumber;

protected:
    // The shared order of checks: format, then size, then cell (logging `outside` for the last).
    bool CheckAgainst(const Platform::Texture& src, int row, int col, Platform::TextureFormat format, int width,
                      int height, const char* outside) const;
};

class Texture2DArrayBlock : public TextureBlockBase {
public:
    static constexpr const char* kOutside = "Coordinates do not in blocks";

    // A 4 x 4 grid over `array`.
    explicit Texture2DArrayBlock(std::shared_ptr<Platform::Texture2DArray> array);
    // A new array of the sample's size and format with row x col slices, a mip chain when the sample has more than
    // one level, bilinear and repeating.
    Texture2DArrayBlock(const Platform::Texture2D& sample, std::int32_t row, std::int32_t col);
    // A new width x height array of `number` slices: columns clamp(number), rows clamp(number / 4).
    Texture2DArrayBlock(int width, int height, Platform::TextureFormat format, bool mipChain, std::int32_t number);
    // A 4 x 4 grid over the loaded texture array of `asset`; null when it holds none.
    static std::unique_ptr<Texture2DArrayBlock> FromAsset(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset);

    bool Check(const Platform::Texture& src, int row, int col) const override;
    void SetElement(const Platform::Texture& src, int row, int col) override;
    std::shared_ptr<Platform::Texture> GetTexture() const override { return texture2DArray; }

    int GetSliceIndex(int row, int col) const { return col + row * colNumber; }
    Platform::TextureFormat Format() const { return texture2DArray->Format(); }
    int Width() const { return texture2DArray->Width(); }
    int Height() const { return texture2DArray->Height(); }

    std::shared_ptr<Platform::Texture2DArray> texture2DArray;
};

class Texture2DBlock : public TextureBlockBase {
public:
    static constexpr const char* kOutside = "Cooradinates do not in blocks";

    // A 4 x 4 atlas over `texture`, cells a quarter of its width and height.
    explicit Texture2DBlock(std::shared_ptr<Platform::Texture2D> texture);
    // A new atlas of col x row samples (the sizes unclamped) with the sample's format and mip count.
    Texture2DBlock(const Platform::Texture2D& sample, std::int32_t row, std::int32_t col);
    // A 4 x 4 grid over a new (width x col) by (height x row) atlas with a full chain; cells width x height.
    Texture2DBlock(int width, int height, Platform::TextureFormat format, std::int32_t row, std::int32_t col);
    // The loaded 2D texture of `asset` as a row x col grid (clamped), cells its size divided by the grid; null
    // when it holds none.
    static std::unique_ptr<Texture2DBlock> FromAsset(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset,
                                                     std::int32_t row, std::int32_t col);

    bool Check(const Platform::Texture& src, int row, int col) const override;
    void SetElement(const Platform::Texture& src, int row, int col) override;
    std::shared_ptr<Platform::Texture> GetTexture() const override { return texture2D; }

    Platform::TextureFormat Format() const { return texture2D->Format(); }
    int Width() const { return width; }
    int Height() const { return height; }

    std::shared_ptr<Platform::Texture2D> texture2D;
    std::int32_t width = 0;
    std::int32_t height = 0;

private:
    Texture2DBlock(std::shared_ptr<Platform::Texture2D> texture, std::int32_t row, std::int32_t col,
                   std::int32_t cellWidth, std::int32_t cellHeight);
};

} // namespace Elvora
