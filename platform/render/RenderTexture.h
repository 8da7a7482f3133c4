// platform/render/RenderTexture.h
//
// RenderTexture — a texture a camera renders into: CPU pixels like Texture2D (nothing is drawn headless), with a
// depth-buffer size in bits and a colour format. Temporary render textures come from one pool of the process:
// GetTemporary takes a released texture of the same size, depth and format when there is one, else makes a new
// one; ReleaseTemporary gives it back. Release() frees the GPU side of a target (headless: the created
// flag), which Create() makes again. TemporaryCount() is how many are out, so a test sees a leak.
// Threads: main thread only. The process reset empties the pool.
#pragma once
#include <memory>

#include "platform/render/Texture2D.h"

namespace Platform {

enum class RenderTextureFormat {
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    Shadowmap = 3,
    Default = 7,
    DefaultHDR = 9,
    ARGBFloat = 11,
    RGHalf = 13,
    RFloat = 14,
    RHalf = 15,
    R8 = 16,
    RGB111110Float = 22,
    R16 = 28,
    RG16 = 25
};

class RenderTexture : public Texture2D {
public:
    // Sizes below 1 throw std::invalid_argument.
    RenderTexture(int width, int height, int depth, RenderTextureFormat format);

    int Depth() const { return m_depth; }
    RenderTextureFormat Format() const { return m_format; }
    // How a blit samples this texture when it is the source (a pooled texture keeps the mode last set).
    FilterMode GetFilterMode() const { return m_filterMode; }
    void SetFilterMode(FilterMode mode) { m_filterMode = mode; }
    // Frees the target's GPU memory; the object stays usable and counts its releases, so a test sees a leak.
    void Release() {
        m_created = false;
        ++m_releaseCount;
    }
    // Makes the GPU side again (what the first draw into a released target does); true.
    bool Create() {
        m_created = true;
        return true;
    }
    bool IsCreated() const { return m_created; }
    // Slices of a 2D texture array (1 for a plain 2D target; headless only slice 0 has pixels).
    int VolumeDepth() const { return m_volumeDepth; }
    void SetVolumeDepth(int slices) { m_volumeDepth = slices < 1 ? 1 : slices; }
    bool UseMipMap() const { return m_useMipMap; }
    void SetUseMipMap(bool value) { m_useMipMap = value; }
    // Whether the target is drawn at the dynamic-resolution factors (ScalableBufferManager).
    bool UseDynamicScale() const { return m_useDynamicScale; }
    void SetUseDynamicScale(bool value) { m_useDynamicScale = value; }
    int ReleaseCount() const { return m_releaseCount; }
    // Samples per pixel of a multisampled target (1 until set; values below 1 count as 1).
    int AntiAliasing() const { return m_antiAliasing; }
    void SetAntiAliasing(int samples) { m_antiAliasing = samples < 1 ? 1 : samples; }
    // Whether compute kernels may write the target at any texel (set before it is first used).
    bool EnableRandomWrite() const { return m_enableRandomWrite; }
    void SetEnableRandomWrite(bool value) { m_enableRandomWrite = value; }

    // Sizes below 1 throw std::invalid_argument (nothing is taken).
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::Default);
    // Nothing for null or for a texture that is not out of the pool.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    static int TemporaryCount();

    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    static void SetRenderTextureFormatSupported(RenderTextureFormat format, bool supported);

private:
    int m_depth;
    RenderTextureFormat m_format;
    FilterMode m_filterMode = FilterMode::Bilinear;
    bool m_created = true;
    int m_releaseCount = 0;
    int m_volumeDepth = 1;
    bool m_useMipMap = false;
    bool m_useDynamicScale = false;
    bool m_enableRandomWrite = false;
    int m_antiAliasing = 1;
};

} // namespace Platform
