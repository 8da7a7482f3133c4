// world-bake/terrain/BakeTerrainBlendingTextureTool.h
//
// BakeTerrainBlendingTextureTool — a development component that renders the terrain once through a bake camera
// into an off-screen target of m_Width x m_Height (8-bit RGBA, no depth), reads the image back and writes it as
// PNG to "Assets/__Test/aaa__<file time>.png" (the file time of the local clock in 100 ns steps, made strictly
// increasing so two bakes never share a name). "_MaxTerrainHeight" is published as a global int before the
// render. Without a camera, Bake takes no target and writes nothing.
// WriteTexture writes only inside the caller's folder: a name with a path separator or ".." is refused (logged,
// nothing written). The bytes go to a side file that is renamed over the final name only once all were written
// and closed, so a write error (a full disk) leaves no partial file under the final name and is raised to the
// caller as std::runtime_error.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"

namespace Elvora {

class BakeTerrainBlendingTextureTool : public Platform::Behaviour {
public:
    static constexpr const char* kOutputFolder = "Assets/__Test/";
    static constexpr const char* kOutputName = "aaa";
    static constexpr const char* kRefusedName = "BakeTerrainBlendingTextureTool: refused file name ";

    void Init();
    // Returns the written path ("" when nothing was written).
    std::string Bake();
    void Release();
    static std::string WriteTexture(std::shared_ptr<Platform::Texture2D> texture, const std::string& ouputPath,
                                    const std::string& name);
    // The current local time as a file time, strictly above the last one this process gave.
    static std::int64_t FileTimeNow();
    void TestReflection();

    int m_Width = 0;
    int m_Height = 0;
    int m_MaxTerrainHeight = 10;
    std::shared_ptr<Platform::Camera> m_BakeCamera;
    std::shared_ptr<Platform::Material> m_BakeMaterial;
    std::shared_ptr<Platform::RenderTexture> m_BakeTextureAlbedo;
    std::shared_ptr<Platform::RenderTexture> m_BakeTextureNormal;
    // The pipeline the bake camera is rendered through (its features draw the terrain).
    std::shared_ptr<Platform::ScriptableRenderer> m_Renderer = std::make_shared<Platform::ScriptableRenderer>();
    // Where the output folder lives (the project root; the working folder when empty).
    std::string m_ProjectRoot;
};

} // namespace Elvora
