/*
 * Renders objects that have the blending shader pass into temporary targets before the opaques,
 * then hands those targets to later shaders as global textures. For each camera, set-up allocates,
 * binds and clears the targets, execution draws and publishes them, and clean-up releases them.
 * The feature owns the settings, which its pass reads again in every step, and decides which
 * cameras get the pass. A separate behaviour computes a top-down orthographic view and projection
 * from its transform.
 */
#include "engine/render-features/TerrainBlendingFeature.h"

#include <algorithm>

#include "engine/render-features/FeatureSupport.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/ShaderGlobals.h"

namespace Elvora {

using namespace Platform;

// The function-local static looks the id up at the first call rather than during static
// initialisation, and later calls reuse it. The same holds for the two functions below.
int TerrainBlendingPass::m_DiffuseID() {
    static const int id = PropertyId("_BlendDiffuse");
    return id;
}
int TerrainBlendingPass::m_NormalID() {
    static const int id = PropertyId("_BlendNormal");
    return id;
}
int TerrainBlendingPass::m_DepthID() {
    static const int id = PropertyId("_BlendDepth");
    return id;
}

TerrainBlendingPass::TerrainBlendingPass(std::shared_ptr<TerrainBlendingSettings> settings)
    : m_settings(std::move(settings)) {
    // Running ahead of the opaques lets their shaders sample this frame's blend textures.
    renderPassEvent = RenderPassEvent::BeforeRenderingOpaques;
    m_FilteringSettings.renderQueueRange = RenderQueueRange::opaque();
}

void TerrainBlendingPass::OnCameraSetup(CommandBuffer& cmd, RenderingData& renderingData) {
    const auto& camera = renderingData.cameraData.cameraTargetDescriptor;
    // A shift past the size (or a negative level written into the settings) would leave no texel.
    const int s = std::clamp(m_settings->downsampleLevel, 0, 30);
    // At level 1 a 1920 x 1080 camera gives 960 x 540. A side of 5 at level 3 shifts to 0 and is
    // raised to 1.
    RenderTextureDescriptor desc{std::max(1, camera.width >> s), std::max(1, camera.height >> s), 0,
                                 RenderTextureFormat::ARGB32, 1};
    cmd.GetTemporaryRT(m_DiffuseID(), desc, FilterMode::Bilinear);
    if (WithNormal())
        cmd.GetTemporaryRT(m_NormalID(), desc, FilterMode::Bilinear);
    // Copied from the colour description so that the depth target has the same size as the colour
    // targets it is bound with.
    RenderTextureDescriptor depth = desc;
    depth.depthBufferBits = 24;
    depth.colorFormat = RenderTextureFormat::Depth;
    cmd.GetTemporaryRT(m_DepthID(), depth, FilterMode::Bilinear);
    const RenderTargetIdentifier depthId(m_DepthID());
    // The list order decides the shader outputs: output 0 goes to the diffuse target and output 1
    // to the normal target. With the Low grade only the diffuse target is bound, since no normal
    // target was allocated.
    if (!WithNormal())
        cmd.SetRenderTarget(RenderTargetIdentifier(m_DiffuseID()), depthId);
    else
        cmd.SetRenderTarget({RenderTargetIdentifier(m_DiffuseID()), RenderTargetIdentifier(m_NormalID())}, depthId);
    cmd.ClearRenderTarget(ClearFlag::All, {1, 1, 1, 1});
}

void TerrainBlendingPass::Execute(ScriptableRenderContext& context, RenderingData&) {
    auto cmd = CommandBufferPool::Get(m_ProfilerTag);
    cmd->BeginSample(m_ProfilerTag);
    context.ExecuteCommandBuffer(*cmd);
    // The buffer is reused below; without this clear the begin marker would be submitted a second
    // time by the last ExecuteCommandBuffer.
    cmd->Clear();
    cmd->DrawRenderers(m_ShaderTagId, SortingCriteria::CommonOpaque, PerObjectData::None, m_FilteringSettings);
    cmd->SetGlobalTexture(PropertyIdOf<"_TerrainAlbedo">(), RenderTargetIdentifier(m_DiffuseID()));
    if (WithNormal())
        cmd->SetGlobalTexture(PropertyIdOf<"_TerrainNormal">(), RenderTargetIdentifier(m_NormalID()));
    cmd->SetGlobalTexture(PropertyIdOf<"_TerrainDepth">(), RenderTargetIdentifier(m_DepthID()));
    cmd->SetGlobalFloat(PropertyIdOf<"_BlendDistance">(), m_settings->blendDistance);
    cmd->EndSample(m_ProfilerTag);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void TerrainBlendingPass::FrameCleanup(CommandBuffer* cmd) {
    RequireCmd(cmd);
    cmd->ReleaseTemporaryRT(m_DiffuseID());
    if (WithNormal())
        cmd->ReleaseTemporaryRT(m_NormalID());
    cmd->ReleaseTemporaryRT(m_DepthID());
}

void TerrainBlendingFeature::Create() {
    // The pass always sits before the opaques, whatever the settings' event says.
    m_TerrainBlendingPass = std::make_shared<TerrainBlendingPass>(_settings);
}

void TerrainBlendingFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    const auto& d = renderingData.cameraData;
    // Nothing is queued until Create has made the pass. The target check comes last, so it runs
    // only for a main or scene view camera.
    if (!m_TerrainBlendingPass || !(IsMainCamera(d) || IsSceneViewCamera(d)) || !HasUsableTarget(d, "TerrainBlending"))
        return;
    renderer.EnqueuePass(m_TerrainBlendingPass);
}

void TerrainBlendingFeature::SetActive(bool active) {
    ScriptableRendererFeature::SetActive(active);
    Log::Info(std::string(kEnableLog) + (active ? "True" : "False"));
    if (active)
        ShaderGlobals::EnableKeyword(TerrainBlendingPass::kKeyword);
    else
        ShaderGlobals::DisableKeyword(TerrainBlendingPass::kKeyword);
}

// Grade 0 gives a quarter of the camera size per side without normals, grade 1 half size with
// normals, and grade 2 full size with normals. A grade of 5 is stored first and then overwritten
// with Low.
void TerrainBlendingFeature::SwitchQuality(int qualityGrade) {
    _settings->qualityGrade = static_cast<TerrainBlendingGrade>(qualityGrade);
    if (qualityGrade > 2) {
        _settings->qualityGrade = TerrainBlendingGrade::Low;
        _settings->downsampleLevel = 2;
    } else if (qualityGrade >= 0) {
        _settings->downsampleLevel = 2 - qualityGrade;
    }
}

namespace {
// A weak pointer, so being registered does not keep the behaviour alive. Once it is destroyed,
// lock() yields null and the next Awake can take the place.
std::weak_ptr<TerrainBlendingVPMatrix>& FirstVP() {
    static std::weak_ptr<TerrainBlendingVPMatrix> first;
    return first;
}
} // namespace

std::shared_ptr<TerrainBlendingVPMatrix> TerrainBlendingVPMatrix::GetInstance() {
    return FirstVP().lock();
}

void TerrainBlendingVPMatrix::Awake() {
    // A second instance that awakes while the first lives is not registered, and does not take
    // over later by itself. shared_from_this needs the object to be owned by a shared_ptr.
    if (!FirstVP().lock())
        FirstVP() = std::static_pointer_cast<TerrainBlendingVPMatrix>(shared_from_this());
}

void TerrainBlendingVPMatrix::Update() {
    auto transform = GetTransform();
    cameraPosition = transform ? transform->GetPosition() : Vector3{};
    Matrix4x4 rotation = Matrix4x4::Identity();
    // Rows (1,0,0), (0,0,1), (0,1,0): view x = world x, view y = world z, view z = world y.
    rotation.At(1, 1) = 0;
    // This swaps world y and z. A point below the position therefore gets a negative view z.
    rotation.At(1, 2) = 1;
    rotation.At(2, 1) = 1;
    rotation.At(2, 2) = 0;
    const Vector3 right{1, 0, 0};
    const Vector3 up{0, 0, 1};
    forward = {0, -1, 0};
    // The translation is applied first, then the axis swap. With the position at (10, 50, 20), the
    // world point (13, 0, 24) becomes (3, -50, 4) and then (3, 4, -50).
    vMatrix = rotation * Matrix4x4::Translate(cameraPosition * -1.0f);
    const float n = 0.01f;
    const float f = m_ZSize;
    const float h = m_HalfSize;
    // Orthographic box to clip space, depth 0..1 as when rendering into a texture.
    pMatrix = Matrix4x4::Identity();
    pMatrix.At(0, 0) = 1 / h;
    pMatrix.At(1, 1) = 1 / h;
    // A point d below the position has view z = -d, so its depth is (d - n) / (f - n): 0 at the
    // near plane and 1 at the far plane. The minus sign turns the negative view z into a growing
    // depth.
    pMatrix.At(2, 2) = -1 / (f - n);
    pMatrix.At(2, 3) = -n / (f - n);
    const float width = 2 * h;
    m_FrustumData.UpdateData(forward, right, up, width, width, n, f, cameraPosition,
                             cameraPosition + forward * ((f - n) / 2));
    m_Extents = {width / 2, width / 2, (f - n) / 2};
    m_Axis = {right, up, forward};
    m_AxisExts = {right * m_Extents.x, up * m_Extents.y, forward * m_Extents.z};
    // Signs along right, up and forward. As forward points down, corners 0 to 3 have the larger
    // world y and corners 4 to 7 the smaller; each group runs round its rectangle, so neighbours
    // share an edge.
    static constexpr int kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        m_Points[static_cast<std::size_t>(i)] = cameraPosition + m_AxisExts[0] * static_cast<float>(kSigns[i][0]) +
                                                m_AxisExts[1] * static_cast<float>(kSigns[i][1]) +
                                                m_AxisExts[2] * static_cast<float>(kSigns[i][2]);
}

} // namespace Elvora
