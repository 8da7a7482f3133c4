/*
 * Renders one camera into a temporary colour target, copies the image pixel by pixel into a
 * texture and saves that as a time-stamped PNG. Bake drives the sequence: Init takes the target,
 * the renderer fills it, WriteTexture encodes and stores the copy, and Release gives the target
 * back whether or not the write succeeded. WriteTexture and FileTimeNow are static and work
 * without a component; they share the last stamp, which is kept for the life of the process.
 */
#include "world-bake/terrain/BakeTerrainBlendingTextureTool.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "platform/io/FileSystem.h"
#include "platform/log/Log.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace Elvora {

using namespace Platform;

namespace {

// 100 ns steps between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeEpoch = 116444736000000000LL;

// Separators matter because joining an absolute name to a folder would drop the folder. ".." is
// refused anywhere in the name, so "a..b" is turned down as well.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

} // namespace

std::int64_t BakeTerrainBlendingTextureTool::FileTimeNow() {
    static std::int64_t last = 0;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    // The zone offset is in seconds, so it is scaled to 100 ns steps: one hour ahead of UTC adds
    // 3600 x 10,000,000.
    std::int64_t stamp = kFileTimeEpoch + ticks + static_cast<std::int64_t>(local.tm_gmtoff) * 10000000LL;
    // Two calls in one step, or a local clock set back, would repeat or lower the stamp; it then
    // becomes the last one plus 1.
    if (stamp <= last)
        stamp = last + 1;
    last = stamp;
    return stamp;
}

// Pair each call with Release, since the handle is overwritten here.
void BakeTerrainBlendingTextureTool::Init() {
    m_BakeTextureAlbedo = RenderTexture::GetTemporary(m_Width, m_Height, 0, RenderTextureFormat::ARGB32);
}

std::string BakeTerrainBlendingTextureTool::Bake() {
    if (!m_BakeCamera)
        return {};
    Init();
    m_BakeCamera->SetTargetTexture(m_BakeTextureAlbedo);
    // Set before Render, because passes read the global while they execute.
    ShaderGlobals::SetInt(Shader::PropertyToID("_MaxTerrainHeight"), m_MaxTerrainHeight);
    ScriptableRenderContext context;
    m_Renderer->Render(context, {m_BakeCamera});
    auto texture = std::make_shared<Texture2D>(m_Width, m_Height);
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            texture->SetPixel(x, y, m_BakeTextureAlbedo->GetPixel(x, y));
    texture->Apply();
    // Detached before Release, so the camera does not keep a target that has gone back to the
    // pool.
    m_BakeCamera->SetTargetTexture(nullptr);
    const std::string folder = m_ProjectRoot.empty() ? kOutputFolder : m_ProjectRoot + "/" + kOutputFolder;
    std::string path;
    try {
        path = WriteTexture(texture, folder, kOutputName);
    } catch (...) {
        // The target is given back before the exception travels on to the caller.
        Release();
        throw;
    }
    Release();
    return path;
}

// Can be called repeatedly or without Init: empty handles are skipped, and both are cleared at the
// end.
void BakeTerrainBlendingTextureTool::Release() {
    if (m_BakeTextureAlbedo)
        RenderTexture::ReleaseTemporary(m_BakeTextureAlbedo);
    if (m_BakeTextureNormal)
        RenderTexture::ReleaseTemporary(m_BakeTextureNormal);
    m_BakeTextureAlbedo.reset();
    m_BakeTextureNormal.reset();
}

// A successful write destroys the texture, so the caller must not use it afterwards. When the name
// is refused or the write throws, the texture is left alone.
std::string BakeTerrainBlendingTextureTool::WriteTexture(std::shared_ptr<Texture2D> texture,
                                                         const std::string& ouputPath, const std::string& name) {
    if (!texture)
        return {};
    if (!IsPlainName(name)) {
        Log::Error(kRefusedName + ("\"" + name + "\""));
        return {};
    }
    const auto bytes = ImageConversion::EncodeToPNG(*texture);
    const std::string path =
        (std::filesystem::path(ouputPath) / (name + "__" + std::to_string(FileTimeNow()) + ".png")).string();
    // This overload reports through ec instead of throwing, so control goes on to the write either
    // way.
    std::error_code ec;
    std::filesystem::create_directories(ouputPath, ec);
    // The platform's atomic replace: a side file, synced and renamed, removed again when the write fails.
    try {
        FileSystem::ReplaceAtomically(path, bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error("BakeTerrainBlendingTextureTool: cannot write " + path + ": " + e.what());
    }
    Object::DestroyImmediate(texture);
    return path;
}

void BakeTerrainBlendingTextureTool::TestReflection() {
    // The visibility module is not part of this tool's build: each lookup answers nothing.
    Log::Error("");
    Log::Error("False");
    Log::Error("");
}

} // namespace Elvora
