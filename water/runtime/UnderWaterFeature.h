// water/runtime/UnderWaterFeature.h
//
// UnderWaterConfigure — the underwater asset: the material of the two shader passes (effect, water line), the water
// height and clip offset, the strip's column count, colours, caustics and line parameters. Its stored JSON form has
// the field names below (the material and the caustics map are assigned by content code); LoadUnderWaterConfigure
// refuses a truncated or mistyped file with one logged error naming file and field, and returns nothing.
// UnderWaterFeature — for the main camera and the scene view: with a configure asset that has a material, the
// underwater pass (before transparents) and the water-line pass (after transparents) are queued and the global
// keyword "USE_UNDER_WATER" is on; otherwise "_UnderWaterClipOffset" = 0 and the keyword off.
// UnderWaterPass / WaterLinePass — push their globals and draw the strip mesh with shader pass 0 and 1; the mesh is
// built once (UnderWaterHelper::GetMesh(meshCount)) and again only after RecreateMesh.
// UnderWaterHelper::GetMesh(count) — a strip of max(count, 2) columns over the unit square: 2n vertices, 6(n - 1)
// indices.
// Threads: main thread only.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/json/JsonFields.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ScriptableRenderer.h"
#include "water/shared/WaterValues.h"

namespace WaterSystem {

class UnderWaterConfigure {
public:
    std::shared_ptr<Platform::Material> material;
    float WaterHeight = 0;
    float ClipOffset = 0;
    int meshCount = 2;
    Data::Color4 UnderWaterShallowColor, UnderWaterDeepColor;
    float MaxDepth = 0;
    float UnderWaterAddLightStr = 0;
    float UnderWaterAddLightRange = 1;
    std::shared_ptr<Platform::Texture> underWaterCausticsMap;
    float underWaterCausticsStrength = 0, underWaterCausticsSize = 0, underWaterCausticsOffset = 0,
          underWaterCausticsBlendDistance = 0;
    float lineWidth = 0, lineConRatio = 0, lineAlpha = 0;
    Data::Color4 lineColor;

    static constexpr auto Fields() {
        using C = UnderWaterConfigure;
        return std::make_tuple(
            PLATFORM_JSON_FIELD(C, WaterHeight), PLATFORM_JSON_FIELD(C, ClipOffset), PLATFORM_JSON_FIELD(C, meshCount),
            PLATFORM_JSON_FIELD(C, UnderWaterShallowColor), PLATFORM_JSON_FIELD(C, UnderWaterDeepColor),
            PLATFORM_JSON_FIELD(C, MaxDepth), PLATFORM_JSON_FIELD(C, UnderWaterAddLightStr),
            PLATFORM_JSON_FIELD(C, UnderWaterAddLightRange), PLATFORM_JSON_FIELD(C, underWaterCausticsStrength),
            PLATFORM_JSON_FIELD(C, underWaterCausticsSize), PLATFORM_JSON_FIELD(C, underWaterCausticsOffset),
            PLATFORM_JSON_FIELD(C, underWaterCausticsBlendDistance), PLATFORM_JSON_FIELD(C, lineWidth),
            PLATFORM_JSON_FIELD(C, lineConRatio), PLATFORM_JSON_FIELD(C, lineAlpha), PLATFORM_JSON_FIELD(C, lineColor));
    }
};

std::optional<UnderWaterConfigure> LoadUnderWaterConfigure(const std::filesystem::path& path);
// The same for text already read (a built-in resource); `source` names it in the error.
std::optional<UnderWaterConfigure> ReadUnderWaterConfigure(std::string_view text, const std::string& source);

struct UnderWaterHelper {
    static std::shared_ptr<Platform::Mesh> GetMesh(int count);
};

// The part both passes share: the configure asset and the strip mesh kept until asked to rebuild it.
class UnderWaterStripPass : public Platform::ScriptableRenderPass {
public:
    void Setup(std::shared_ptr<UnderWaterConfigure> configure);
    void RecreateMesh() { recreateMesh = true; }
    const std::shared_ptr<Platform::Mesh>& mesh() const { return m_Mesh; }

protected:
    std::shared_ptr<UnderWaterConfigure> m_Configure;
    std::shared_ptr<Platform::Mesh> m_Mesh;
    bool recreateMesh = false;
};

class UnderWaterPass : public UnderWaterStripPass {
public:
    static constexpr const char* kSampler = "UnderWater";
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
};

class WaterLinePass : public UnderWaterStripPass {
public:
    static constexpr const char* kSampler = "UnderWaterLine";
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
};

class UnderWaterFeature : public Platform::ScriptableRendererFeature {
public:
    static constexpr const char* kKeyword = "USE_UNDER_WATER";

    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    void ReCreateMesh();

    std::shared_ptr<UnderWaterConfigure> underWaterConfigure;
    const std::shared_ptr<UnderWaterPass>& underWaterPass() const { return m_UnderWaterPass; }
    const std::shared_ptr<WaterLinePass>& waterLinePass() const { return m_WaterLinePass; }

private:
    std::shared_ptr<UnderWaterPass> m_UnderWaterPass;
    std::shared_ptr<WaterLinePass> m_WaterLinePass;
};

} // namespace WaterSystem
