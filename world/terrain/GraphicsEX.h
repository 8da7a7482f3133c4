// world/terrain/GraphicsEX.h
//
// GraphicsEX — device-side copies of whole textures into a slice of a texture array, into a place of a 2D atlas,
// or of a rectangle between elements, mip level by mip level (no texel passes through the CPU, no temporary
// texture). With `mipmapChain` a copy takes as many levels as the poorer of the two textures has (warning when the
// source is the poorer), without it level 0 only. Every use first checks the device: one that lacks the basic
// copy or the copy between texture kinds raises kCopyNotSupported, one without 2D texture arrays
// kArrayNotSupported, before anything is copied (checked each time, so a device switched by a test is seen).
// Threads: main thread only.
#pragma once
#include "platform/render/Texture2D.h"
#include "platform/render/Texture2DArray.h"

namespace Elvora {

class GraphicsEX {
public:
    static constexpr const char* kCopyNotSupported = "GraphicsEX: texture copy is not supported on this device";
    static constexpr const char* kArrayNotSupported = "GraphicsEX: texture arrays are not supported on this device";
    static constexpr const char* kFewerMips = "GraphicsEX: the source has fewer mip levels than the destination";

    // Raises the device errors above (std::runtime_error).
    static void CheckDevice();
    // The smaller of the two mip counts (0 for a texture kind that has none).
    static int GetMinMipmapCount(const Platform::Texture& src, const Platform::Texture& dst);
    // Element 0 of `src`, level by level, into slice `slice` of `dstTexArray`.
    static void CopyTexture(const Platform::Texture& src, Platform::Texture2DArray& dstTexArray, int slice,
                            bool mipmapChain);
    // Element 0 of `src` into element 0 of `dst` at (dstX, dstY), both shifted right by the level.
    static void CopyTexture(const Platform::Texture& src, Platform::Texture& dst, int dstX, int dstY, bool mipmapChain);
    // The rectangle (srcX, srcY, srcWidth, srcHeight) of `srcElement` into `dstElement` at (dstX, dstY), every value
    // shifted right by the level.
    static void CopyTexture(const Platform::Texture& src, int srcElement, int srcX, int srcY, int srcWidth,
                            int srcHeight, Platform::Texture& dst, int dstElement, int dstX, int dstY,
                            bool mipmapChain);

private:
    static int LevelsToCopy(const Platform::Texture& src, const Platform::Texture& dst, bool mipmapChain);
};

} // namespace Elvora
