/*
 * Draws the underwater effect and the water line from one configure asset. Create makes the two
 * passes; for an accepted camera AddRenderPasses hands both the same asset through Setup, which
 * builds the strip mesh on demand, and enqueues them. Execute then publishes the asset's values
 * and draws that mesh with the asset's material. Create has to run first, because AddRenderPasses
 * uses the passes without checking them. The shader keyword and the clip offset are global state,
 * switched according to whether an asset with a material is set.
 */
#include "water/runtime/UnderWaterFeature.h"

#include "platform/render/ShaderGlobals.h"
#include "water/shared/WaterJsonFile.h"

namespace WaterSystem {
namespace {

// Callers keep the result in function-local statics, so a name is looked up once, on first use,
// and not every frame.
int Id(const char* name) {
    return Platform::Shader::PropertyToID(name);
}

bool CameraTakesUnderWater(const Platform::CameraData& cameraData) {
    return cameraData.isMainCamera || cameraData.cameraType == Platform::CameraType::SceneView;
}

} // namespace

std::optional<UnderWaterConfigure> LoadUnderWaterConfigure(const std::filesystem::path& path) {
    return LoadWaterRecord<UnderWaterConfigure>(path, "Underwater configure");
}

std::optional<UnderWaterConfigure> ReadUnderWaterConfigure(std::string_view text, const std::string& source) {
    return ParseWaterRecord<UnderWaterConfigure>(text, source, "Underwater configure");
}

std::shared_ptr<Platform::Mesh> UnderWaterHelper::GetMesh(int count) {
    // Two columns are the minimum because x below divides by n - 1; a count of 1, 0 or less gives
    // n = 2.
    const int n = count < 2 ? 2 : count;
    std::vector<Platform::Vector3> vertices(static_cast<std::size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(n - 1);
        // The bottom row takes indices 0 to n - 1 and the top row n to 2n - 1, so i and n + i are
        // the two ends of one column edge.
        vertices[static_cast<std::size_t>(i)] = {x, 0, 0};
        vertices[static_cast<std::size_t>(n + i)] = {x, 1, 0};
    }
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>(6 * (n - 1)));
    // Two triangles per column. With n = 3, j = 0 gives (0, 3, 4) and (0, 4, 1), and j = 1 gives
    // (1, 4, 5) and (1, 5, 2).
    for (int j = 0; j < n - 1; ++j)
        indices.insert(indices.end(), {j, n + j, n + j + 1, j, n + j + 1, j + 1});
    auto mesh = std::make_shared<Platform::Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(indices));
    return mesh;
}

void UnderWaterStripPass::Setup(std::shared_ptr<UnderWaterConfigure> configure) {
    m_Configure = std::move(configure);
    // The request is used up even when the configure is null; the mesh is then built by the next
    // Setup that has one.
    if (recreateMesh) {
        m_Mesh.reset();
        recreateMesh = false;
    }
    // A mesh already held is kept, so a changed meshCount shows only after RecreateMesh.
    if (!m_Mesh && m_Configure)
        m_Mesh = UnderWaterHelper::GetMesh(m_Configure->meshCount);
}

void UnderWaterPass::Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData&) {
    if (!m_Configure || !m_Configure->material || !m_Mesh)
        return;
    static const int height = Id("_UnderWaterHeight"), clip = Id("_UnderWaterClipOffset"),
                     maxDepth = Id("_UnderWaterMaxDepth"), caustics = Id("_UnderWaterCausticsMap"),
                     causticsOffset = Id("_UnderWaterCausticsOffset"), blend = Id("_UnderWaterCausticsBlendDistance"),
                     intensity = Id("_UnderWaterCausticsIntensity"), lightRange = Id("_UnderWaterAddLightRange"),
                     lightStr = Id("_UnderWaterAddLightStr"), causticsSize = Id("_UnderWaterCausticsSize");
    const auto& c = *m_Configure;
    auto cmd = Platform::CommandBufferPool::Get(kSampler);
    cmd->BeginSample(kSampler);
    cmd->SetGlobalFloat(height, c.WaterHeight);
    cmd->SetGlobalFloat(clip, c.ClipOffset);
    // The two colours are written to the material at once, while the values around them are
    // recorded and take effect when the buffer executes.
    c.material->SetColor("_UnderWaterShallowColor", c.UnderWaterShallowColor);
    c.material->SetColor("_UnderWaterDeepColor", c.UnderWaterDeepColor);
    cmd->SetGlobalFloat(maxDepth, c.MaxDepth);
    // A missing map, or a texture that is not a Texture2D, leaves the global as it was.
    if (auto map = std::dynamic_pointer_cast<Platform::Texture2D>(c.underWaterCausticsMap))
        cmd->SetGlobalTexture(caustics, map);
    cmd->SetGlobalFloat(causticsOffset, c.underWaterCausticsOffset);
    cmd->SetGlobalFloat(blend, c.underWaterCausticsBlendDistance);
    cmd->SetGlobalFloat(intensity, c.underWaterCausticsStrength);
    cmd->SetGlobalFloat(lightRange, c.UnderWaterAddLightRange);
    cmd->SetGlobalFloat(lightStr, c.UnderWaterAddLightStr);
    cmd->SetGlobalFloat(causticsSize, c.underWaterCausticsSize);
    cmd->DrawMesh(m_Mesh, Platform::Matrix4x4::Identity(), *c.material, 0, 0);
    cmd->EndSample(kSampler);
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

void WaterLinePass::Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData&) {
    if (!m_Configure || !m_Configure->material || !m_Mesh)
        return;
    static const int width = Id("_LineWidth"), ratio = Id("_LineConRatio"), alpha = Id("_LineAlpha"),
                     color = Id("_LineColor");
    const auto& c = *m_Configure;
    auto cmd = Platform::CommandBufferPool::Get(kSampler);
    cmd->BeginSample(kSampler);
    cmd->SetGlobalFloat(width, c.lineWidth);
    cmd->SetGlobalFloat(ratio, c.lineConRatio);
    cmd->SetGlobalFloat(alpha, c.lineAlpha);
    cmd->SetGlobalVector(color, static_cast<Platform::Vector4>(c.lineColor));
    // Same mesh and material as UnderWaterPass; only the last argument, shader pass 1 instead of
    // 0, selects the line.
    cmd->DrawMesh(m_Mesh, Platform::Matrix4x4::Identity(), *c.material, 0, 1);
    cmd->EndSample(kSampler);
    context.ExecuteCommandBuffer(*cmd);
    Platform::CommandBufferPool::Release(cmd);
}

void UnderWaterFeature::Create() {
    m_UnderWaterPass = std::make_shared<UnderWaterPass>();
    m_UnderWaterPass->renderPassEvent = Platform::RenderPassEvent::BeforeRenderingTransparents;
    m_WaterLinePass = std::make_shared<WaterLinePass>();
    m_WaterLinePass->renderPassEvent = Platform::RenderPassEvent::AfterRenderingTransparents;
}

void UnderWaterFeature::AddRenderPasses(Platform::ScriptableRenderer& renderer,
                                        Platform::RenderingData& renderingData) {
    // Other cameras leave before the keyword or the clip offset is touched, so both keep their
    // current values.
    if (!CameraTakesUnderWater(renderingData.cameraData))
        return;
    if (underWaterConfigure && underWaterConfigure->material) {
        m_UnderWaterPass->Setup(underWaterConfigure);
        m_WaterLinePass->Setup(underWaterConfigure);
        renderer.EnqueuePass(m_UnderWaterPass);
        renderer.EnqueuePass(m_WaterLinePass);
        Platform::ShaderGlobals::EnableKeyword(kKeyword);
    } else {
        // The clip offset is global and would otherwise keep the value from the last underwater
        // draw.
        static const int clip = Id("_UnderWaterClipOffset");
        Platform::ShaderGlobals::SetFloat(clip, 0);
        Platform::ShaderGlobals::DisableKeyword(kKeyword);
    }
}

// Only raises the flag in each pass; the old mesh stays in use until the next Setup. The null
// checks allow a call before Create.
void UnderWaterFeature::ReCreateMesh() {
    if (m_UnderWaterPass)
        m_UnderWaterPass->RecreateMesh();
    if (m_WaterLinePass)
        m_WaterLinePass->RecreateMesh();
}

} // namespace WaterSystem
