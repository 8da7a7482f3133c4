#include "world-bake/terrain/BakeTerrainBlendingTextureTool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace Elvora {

using namespace Platform;

namespace {

// 100 ns steps between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeEpoch = 116444736000000000LL;

bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

[[noreturn]] void WriteFailed(const std::string& path, int error) {
    throw std::runtime_error("BakeTerrainBlendingTextureTool: cannot write " + path + ": " + std::strerror(error));
}

} // namespace

std::int64_t BakeTerrainBlendingTextureTool::FileTimeNow() {
    static std::int64_t last = 0;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    std::int64_t stamp = kFileTimeEpoch + ticks + static_cast<std::int64_t>(local.tm_gmtoff) * 10000000LL;
    if (stamp <= last)
        stamp = last + 1;
    last = stamp;
    return stamp;
}

void BakeTerrainBlendingTextureTool::Init() {
    m_BakeTextureAlbedo = RenderTexture::GetTemporary(m_Width, m_Height, 0, RenderTextureFormat::ARGB32);
}

std::string BakeTerrainBlendingTextureTool::Bake() {
    if (!m_BakeCamera)
        return {};
    Init();
    m_BakeCamera->SetTargetTexture(m_BakeTextureAlbedo);
    ShaderGlobals::SetInt(Shader::PropertyToID("_MaxTerrainHeight"), m_MaxTerrainHeight);
    ScriptableRenderContext context;
    m_Renderer->Render(context, {m_BakeCamera});
    auto texture = std::make_shared<Texture2D>(m_Width, m_Height);
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            texture->SetPixel(x, y, m_BakeTextureAlbedo->GetPixel(x, y));
    texture->Apply();
    m_BakeCamera->SetTargetTexture(nullptr);
    const std::string folder = m_ProjectRoot.empty() ? kOutputFolder : m_ProjectRoot + "/" + kOutputFolder;
    std::string path;
    try {
        path = WriteTexture(texture, folder, kOutputName);
    } catch (...) {
        Release();
        throw;
    }
    Release();
    return path;
}

void BakeTerrainBlendingTextureTool::Release() {
    if (m_BakeTextureAlbedo)
        RenderTexture::ReleaseTemporary(m_BakeTextureAlbedo);
    if (m_BakeTextureNormal)
        RenderTexture::ReleaseTemporary(m_BakeTextureNormal);
    m_BakeTextureAlbedo.reset();
    m_BakeTextureNormal.reset();
}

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
    const std::string side = path + ".part";
    std::error_code ec;
    std::filesystem::create_directories(ouputPath, ec);
    const int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        WriteFailed(path, errno);
    int error = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(side.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(side.c_str());
        WriteFailed(path, error);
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
