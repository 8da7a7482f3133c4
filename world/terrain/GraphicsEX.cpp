/*
 * Copies textures one mip level at a time through the platform's graphics call. Both atlas and
 * rectangle copies end in the long CopyTexture overload, while the array overload hands whole
 * levels to the platform. Either way LevelsToCopy comes first, so a failed device check throws
 * before the first level is copied.
 */
#include "world/terrain/GraphicsEX.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/SystemInfo.h"
#include "platform/log/Log.h"
#include "platform/render/Graphics.h"

namespace Elvora {

void GraphicsEX::CheckDevice() {
    using Platform::CopyTextureSupport;
    const CopyTextureSupport support = Platform::SystemInfo::GetCopyTextureSupport();
    if (!Platform::HasFlag(support, CopyTextureSupport::Basic) ||
        !Platform::HasFlag(support, CopyTextureSupport::DifferentTypes))
        throw std::runtime_error(kCopyNotSupported);
    if (!Platform::SystemInfo::Supports2DArrayTextures())
        throw std::runtime_error(kArrayNotSupported);
}

int GraphicsEX::GetMinMipmapCount(const Platform::Texture& src, const Platform::Texture& dst) {
    const auto from = Platform::ShapeOf(src);
    const auto to = Platform::ShapeOf(dst);
    // A texture without a readable shape counts as 0 levels, so a mipmapChain copy that involves
    // one runs its loop zero times.
    const int srcMips = from ? from->mipCount : 0;
    const int dstMips = to ? to->mipCount : 0;
    if (srcMips < dstMips)
        Platform::Log::Warning(kFewerMips);
    return std::min(srcMips, dstMips);
}

int GraphicsEX::LevelsToCopy(const Platform::Texture& src, const Platform::Texture& dst, bool mipmapChain) {
    CheckDevice();
    return mipmapChain ? GetMinMipmapCount(src, dst) : 1;
}

void GraphicsEX::CopyTexture(const Platform::Texture& src, Platform::Texture2DArray& dstTexArray, int slice,
                             bool mipmapChain) {
    const int levels = LevelsToCopy(src, dstTexArray, mipmapChain);
    for (int m = 0; m < levels; ++m)
        Platform::Graphics::CopyTexture(src, 0, m, dstTexArray, slice, m);
}

void GraphicsEX::CopyTexture(const Platform::Texture& src, Platform::Texture& dst, int dstX, int dstY,
                             bool mipmapChain) {
    // The source size is needed only to describe the whole texture as a rectangle; without a shape
    // it becomes 0 x 0.
    const auto shape = Platform::ShapeOf(src);
    CopyTexture(src, 0, 0, 0, shape ? shape->width : 0, shape ? shape->height : 0, dst, 0, dstX, dstY, mipmapChain);
}

void GraphicsEX::CopyTexture(const Platform::Texture& src, int srcElement, int srcX, int srcY, int srcWidth,
                             int srcHeight, Platform::Texture& dst, int dstElement, int dstX, int dstY,
                             bool mipmapChain) {
    const int levels = LevelsToCopy(src, dst, mipmapChain);
    // Sizes and positions halve per level: a 512 wide rectangle bound for x = 1024 is copied at
    // level 2 as 128 wide to x = 256.
    for (int m = 0; m < levels; ++m)
        Platform::Graphics::CopyTexture(src, srcElement, m, srcX >> m, srcY >> m, srcWidth >> m, srcHeight >> m, dst,
                                        dstElement, m, dstX >> m, dstY >> m);
}

} // namespace Elvora
