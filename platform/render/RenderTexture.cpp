/*
 * Lends out temporary textures from a process-wide pool and remembers which formats are to be
 * reported as unsupported. A temporary texture sits in one of two lists, out or free: GetTemporary
 * moves it to out and ReleaseTemporary moves it back.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

struct Pool {
    std::vector<std::shared_ptr<RenderTexture>> out;
    std::vector<std::shared_ptr<RenderTexture>> free;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// Holds the exceptions only, so every format counts as supported until it is switched off.
std::set<RenderTextureFormat>& Unsupported() {
    static std::set<RenderTextureFormat> formats;
    return formats;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "RenderTexturePool", [] {
        // A texture still held by a caller survives this, but the pool no longer knows it and a
        // later release does nothing.
        ThePool() = {};
        Unsupported().clear();
    });

} // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture2D(width, height), m_depth(depth), m_format(format) {}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format) {
    auto& pool = ThePool();
    // Only these four properties decide a match. Others, such as the sample count or the mipmap
    // flag, stay as the last user left them, so set them after taking a texture.
    auto match = std::find_if(pool.free.begin(), pool.free.end(), [&](const auto& t) {
        return t->Width() == width && t->Height() == height && t->Depth() == depth && t->Format() == format;
    });
    std::shared_ptr<RenderTexture> texture;
    if (match != pool.free.end()) {
        texture = *match;
        pool.free.erase(match);
    } else {
        // If the constructor throws, neither list has been touched.
        texture = std::make_shared<RenderTexture>(width, height, depth, format);
    }
    pool.out.push_back(texture);
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    auto& pool = ThePool();
    auto it = std::find(pool.out.begin(), pool.out.end(), texture);
    // This also stops a second release from putting a texture in the free list twice, where two
    // callers could then be given the same one.
    if (!texture || it == pool.out.end())
        return;
    pool.out.erase(it);
    pool.free.push_back(texture);
}

int RenderTexture::TemporaryCount() {
    return static_cast<int>(ThePool().out.size());
}

bool RenderTexture::SupportsRenderTextureFormat(RenderTextureFormat format) {
    return !Unsupported().contains(format);
}

void RenderTexture::SetRenderTextureFormatSupported(RenderTextureFormat format, bool supported) {
    if (supported)
        Unsupported().erase(format);
    else
        Unsupported().insert(format);
}

} // namespace Platform
