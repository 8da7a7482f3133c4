/*
 * Treats a texture array or a 2D atlas as a small grid and copies source textures into its cells.
 * Constructors either wrap an existing texture or allocate one, and the base class clamps the grid
 * sides they pass. SetElement first runs Check, which hands the concrete block's format and cell
 * size to the shared CheckAgainst; after a pass, the row and column become a slice index or a
 * texel offset for the copy.
 */
#include "world/terrain/TextureBlock.h"

#include <algorithm>
#include <bit>

#include "engine/assets/IAssetLoader.h"
#include "platform/log/Log.h"
#include "world/terrain/GraphicsEX.h"

namespace Elvora {

std::int32_t TextureBlockBase::ClampSide(std::int32_t value) {
    return std::clamp<std::int32_t>(value, 1, 4);
}

TextureBlockBase::TextureBlockBase(std::int32_t row, std::int32_t col)
    : colNumber(ClampSide(col)), rowNumber(ClampSide(row)) {}

bool TextureBlockBase::CheckAgainst(const Platform::Texture& src, int row, int col, Platform::TextureFormat format,
                                    int width, int height, const char* outside) const {
    const auto shape = Platform::ShapeOf(src);
    // A source for which ShapeOf yields no shape is reported as a format mismatch too, which also
    // keeps the size test below from reading an empty result.
    if (!shape || shape->format != format) {
        Platform::Log::Info(kFormatMismatch);
        return false;
    }
    if (shape->width != width || shape->height != height) {
        Platform::Log::Info(kResolutionMismatch);
        return false;
    }
    // The bounds are the clamped sides, so a block asked for 6 columns accepts columns 0 to 3
    // only.
    if (row < 0 || row >= rowNumber || col < 0 || col >= colNumber) {
        Platform::Log::Info(outside);
        return false;
    }
    return true;
}

Texture2DArrayBlock::Texture2DArrayBlock(std::shared_ptr<Platform::Texture2DArray> array)
    : TextureBlockBase(4, 4), texture2DArray(std::move(array)) {}

Texture2DArrayBlock::Texture2DArrayBlock(const Platform::Texture2D& sample, std::int32_t row, std::int32_t col)
    : TextureBlockBase(row, col) {
    // The slice count comes from the requested sides, not the clamped ones, and is at least 1: 2
    // rows by 3 columns give 6 slices.
    texture2DArray = std::make_shared<Platform::Texture2DArray>(sample.Width(), sample.Height(), std::max(row * col, 1),
                                                                sample.Format(), sample.MipCount() > 1);
}

// With number 8 the grid is 2 rows by 4 columns over 8 slices; with 3, the quotient 0 is clamped
// to 1 row of 3 columns.
Texture2DArrayBlock::Texture2DArrayBlock(int width, int height, Platform::TextureFormat format, bool mipChain,
                                         std::int32_t number)
    : TextureBlockBase(number / 4, number) {
    texture2DArray = std::make_shared<Platform::Texture2DArray>(width, height, std::max(number, 1), format, mipChain);
}

std::unique_ptr<Texture2DArrayBlock>
Texture2DArrayBlock::FromAsset(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) {
    // A null asset and an asset object of another type both end as a null array, so the caller
    // sees one kind of failure.
    auto array = asset ? std::dynamic_pointer_cast<Platform::Texture2DArray>(asset->AssetObject()) : nullptr;
    if (!array)
        return nullptr;
    return std::make_unique<Texture2DArrayBlock>(std::move(array));
}

bool Texture2DArrayBlock::Check(const Platform::Texture& src, int row, int col) const {
    return CheckAgainst(src, row, col, Format(), Width(), Height(), kOutside);
}

void Texture2DArrayBlock::SetElement(const Platform::Texture& src, int row, int col) {
    if (Check(src, row, col))
        GraphicsEX::CopyTexture(src, *texture2DArray, GetSliceIndex(row, col), true);
}

Texture2DBlock::Texture2DBlock(std::shared_ptr<Platform::Texture2D> texture, std::int32_t row, std::int32_t col,
                               std::int32_t cellWidth, std::int32_t cellHeight)
    : TextureBlockBase(row, col), texture2D(std::move(texture)), width(cellWidth), height(cellHeight) {}

// The texture is copied into the delegated call, not moved, because its width and height are read
// in the same argument list. It must not be null.
Texture2DBlock::Texture2DBlock(std::shared_ptr<Platform::Texture2D> texture)
    : Texture2DBlock(texture, 4, 4, texture->Width() >> 2, texture->Height() >> 2) {}

Texture2DBlock::Texture2DBlock(const Platform::Texture2D& sample, std::int32_t row, std::int32_t col)
    : Texture2DBlock(std::make_shared<Platform::Texture2D>(std::max(col, 1) * sample.Width(),
                                                           std::max(row, 1) * sample.Height(), sample.Format(),
                                                           sample.MipCount(), false),
                     row, col, sample.Width(), sample.Height()) {}

// The mip count follows the larger side of one cell, not of the atlas: a 256 x 128 cell gives 9
// levels.
Texture2DBlock::Texture2DBlock(int width, int height, Platform::TextureFormat format, std::int32_t row,
                               std::int32_t col)
    : Texture2DBlock(std::make_shared<Platform::Texture2D>(
                         width * std::max(col, 1), height * std::max(row, 1), format,
                         static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(width, height)))), false),
                     4, 4, width, height) {}

std::unique_ptr<Texture2DBlock> Texture2DBlock::FromAsset(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset,
                                                          std::int32_t row, std::int32_t col) {
    auto texture = asset ? std::dynamic_pointer_cast<Platform::Texture2D>(asset->AssetObject()) : nullptr;
    if (!texture)
        return nullptr;
    // Clamping comes before the division below, so a row or column count of 0 becomes 1 and cannot
    // divide by zero.
    const std::int32_t rows = ClampSide(row), cols = ClampSide(col);
    // Integer division drops the remainder: a width of 1023 over 4 columns gives cells of 255,
    // leaving 3 texels outside the grid.
    const std::int32_t cellWidth = texture->Width() / cols, cellHeight = texture->Height() / rows;
    // The constructor taking cell sizes is private, so make_unique could not call it.
    return std::unique_ptr<Texture2DBlock>(new Texture2DBlock(std::move(texture), rows, cols, cellWidth, cellHeight));
}

bool Texture2DBlock::Check(const Platform::Texture& src, int row, int col) const {
    return CheckAgainst(src, row, col, Format(), width, height, kOutside);
}

void Texture2DBlock::SetElement(const Platform::Texture& src, int row, int col) {
    // Columns advance x and rows advance y: with 256 x 256 cells, row 1, column 2 starts at texel
    // (512, 256).
    if (Check(src, row, col))
        GraphicsEX::CopyTexture(src, *texture2D, col * width, row * height, true);
}

} // namespace Elvora
