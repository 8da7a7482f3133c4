/*
 * Draws batches of flare meshes that fade by an occlusion texture computed on the GPU. Enabled
 * batches register with a lazily made manager, which both passes and the feature walk. For each
 * camera, AddRenderPasses hands both passes the same small texture and updates the batches, which
 * fill their mesh and the per-flare occlusion inputs. The occlusion pass then gathers those inputs
 * and renders the texture before transparents, and the flare pass samples it while drawing the
 * meshes after them.
 */
#include "rendering/effects/StarglintFeature.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/Camera.h"
#include "platform/render/GL.h"
#include "platform/render/Renderer.h"

namespace Elvora {

using namespace Platform;

namespace {

std::unique_ptr<StarglintManager>& TheManager() {
    static std::unique_ptr<StarglintManager> manager;
    return manager;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::World, "StarglintManager", [] { TheManager().reset(); });

// The device projection for rendering into a texture, so that shaders receive the matrix the GPU
// really uses.
Matrix4x4 DeviceViewProjection(const Camera& camera) {
    return GL::GetGPUProjectionMatrix(camera.ProjectionMatrix(), true) * camera.WorldToCameraMatrix();
}

// A zero vector stays zero instead of dividing by 0, which happens when the camera sits exactly on
// a flare.
Vector3 Normalized(Vector3 v) {
    const float length = v.Magnitude();
    return length > 0 ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{};
}

} // namespace

// Made on first use and destroyed by a World reset, so the reference must not be kept across one.
StarglintManager& StarglintManager::Instance() {
    auto& manager = TheManager();
    if (!manager)
        manager = std::make_unique<StarglintManager>();
    return *manager;
}

void StarglintManager::AddBatch(const std::shared_ptr<StarglintBatch>& batch) {
    if (std::find(Batches.begin(), Batches.end(), batch) == Batches.end())
        Batches.push_back(batch);
}

void StarglintManager::Remove(const std::shared_ptr<StarglintBatch>& batch) {
    std::erase(Batches, batch);
}

void StarglintBatch::OnEnable() {
    StarglintManager::Instance().AddBatch(std::static_pointer_cast<StarglintBatch>(shared_from_this()));
}

void StarglintBatch::OnDisable() {
    StarglintManager::Instance().Remove(std::static_pointer_cast<StarglintBatch>(shared_from_this()));
}

// Has to run before the passes execute, since they read the mesh, matrix and arrays written here.
// Without set-up meshes it returns early and leaves them as they were.
void StarglintBatch::BatchUpdate(const Camera& camera) {
    if (!MeshesSetUp())
        return;
    // Two meshes take turns: with pingPong false mesh 1 is filled, next time mesh 0. The one
    // handed out by the previous update is therefore not the one being rewritten.
    const auto filled = GetMesh(pingPong ? 0 : 1);
    pingPong = !pingPong;
    UpdateGeometry(camera, *filled);
    vpMatrix = DeviceViewProjection(camera);
    auto cameraTransform = camera.GetTransform();
    const Vector3 cameraPos = cameraTransform ? cameraTransform->GetPosition() : Vector3{};
    // Both arrays follow the flare count, so index i means the same flare in each.
    screenParameters.resize(flares.size());
    occlusionRadiuses.resize(flares.size());
    for (std::size_t i = 0; i < flares.size(); ++i) {
        const auto& flare = flares[i];
        // The depth test point is moved from the flare towards the camera by occlusionScale, so
        // geometry within that distance of the flare's centre does not hide it. A flare 10 units
        // straight ahead with scale 2 is tested at depth 8.
        const Vector3 tested = flare.positionWS + Normalized(cameraPos - flare.positionWS) * flare.occlusionScale;
        screenParameters[i] = {flare.positionWS.x, flare.positionWS.y, flare.positionWS.z,
                               camera.WorldToScreenPoint(tested).z};
        const float r = flare.directionalLight ? kCelestialProjectedRadius : flare.occlusionScale;
        // With w = 0 the matrix treats the vector as a direction and drops the translation,
        // leaving the extent of the up vector in clip space: x 0.3 and y 0.4 give a radius of 0.5.
        // No perspective divide is applied here.
        const Vector4 clip = vpMatrix * Vector4{flare.up.x * r, flare.up.y * r, flare.up.z * r, 0};
        occlusionRadiuses[i] = std::sqrt(clip.x * clip.x + clip.y * clip.y);
    }
    // Published only once filled, so StarglintPass gets a finished mesh.
    mesh = filled;
    if (material && flareCamera)
        material->SetMatrix("_VP", DeviceViewProjection(*flareCamera));
    // The mesh reaches the screen through StarglintPass, so the batch's own camera and renderer
    // are kept off. Doing it on every update also undoes a switch-on in between.
    if (flareCamera)
        flareCamera->SetEnabled(false);
    if (meshRenderer)
        meshRenderer->SetEnabled(false);
}

StarglintOcclusionPass::StarglintOcclusionPass(RenderPassEvent event) {
    renderPassEvent = event;
}

StarglintOcclusionPass::~StarglintOcclusionPass() {
    RenderTexture::ReleaseTemporary(m_source);
}

void StarglintOcclusionPass::Setup(std::shared_ptr<RenderTexture> texture, const std::shared_ptr<Shader>& shader) {
    m_occlusionTexture = std::move(texture);
    // The material is built once, from the first shader that is not null; a different shader
    // passed later has no effect on it.
    if (!m_material && shader)
        m_material = std::make_shared<Material>(shader);
}

void StarglintOcclusionPass::OnCameraSetup(CommandBuffer&, RenderingData&) {
    ConfigureTarget({RenderTargetIdentifier(m_occlusionTexture)});
}

void StarglintOcclusionPass::ResetData() {
    m_screenParameters.clear();
    m_occlusionRadiuses.clear();
    m_gathered = 0;
    for (const auto& batch : StarglintManager::Instance().Batches) {
        // Counts every flare, including those that do not fit, so the total can exceed the number
        // stored.
        m_gathered += static_cast<int>(batch->screenParameters.size());
        for (std::size_t i = 0; i < batch->screenParameters.size(); ++i) {
            // Leaves only the inner loop: later batches are still counted but add nothing. Earlier
            // batches therefore have priority for the slots.
            if (static_cast<int>(m_screenParameters.size()) >= kMaxFlares)
                break;
            m_screenParameters.push_back(batch->screenParameters[i]);
            // A missing radius becomes 0 so that both arrays keep the same length and order.
            m_occlusionRadiuses.push_back(i < batch->occlusionRadiuses.size() ? batch->occlusionRadiuses[i] : 0);
        }
    }
}

void StarglintOcclusionPass::Execute(ScriptableRenderContext& context, RenderingData&) {
    if (StarglintManager::Instance().Batches.empty())
        return;
    auto cmd = CommandBufferPool::Get(kSampler);
    cmd->BeginSample(kSampler);
    // The blit needs a source; this one is made once, never written here, and kept until the
    // destructor returns it.
    if (!m_source)
        m_source = RenderTexture::GetTemporary(1, 1, 0, RenderTextureFormat::R8);
    if (m_gathered > kMaxFlares)
        Log::Error(kTooManyFlares);
    if (m_material) {
        ResetData();
        // With no flares the blit is skipped and the occlusion texture keeps its earlier contents.
        if (!m_screenParameters.empty()) {
            m_material->SetVectorArray("_FlareParameters", m_screenParameters);
            m_material->SetMatrix("_OcclusionVP", StarglintManager::Instance().Batches.front()->vpMatrix);
            m_material->SetFloatArray("_OcclusionRadiuses", m_occlusionRadiuses);
            m_material->SetInt("_Count", static_cast<int>(m_screenParameters.size()));
            cmd->Blit(m_source, m_occlusionTexture, *m_material, 0);
        }
    }
    cmd->EndSample(kSampler);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void StarglintPass::Execute(ScriptableRenderContext& context, RenderingData&) {
    auto cmd = CommandBufferPool::Get(kSampler);
    cmd->BeginSample(kSampler);
    for (const auto& batch : StarglintManager::Instance().Batches) {
        // A batch can be enabled without having been through a complete update, in which case it
        // has no mesh to draw yet.
        if (!batch->MeshesSetUp() || !batch->mesh || !batch->material)
            continue;
        batch->material->SetTexture("_OcclusionTex", m_occlusionTexture);
        auto transform = batch->GetTransform();
        const Matrix4x4 model =
            transform ? Matrix4x4::TRS(transform->GetPosition(), transform->GetRotation(), transform->GetLossyScale())
                      : Matrix4x4::Identity();
        cmd->DrawMesh(batch->mesh, model, *batch->material, 0, 0);
    }
    context.ExecuteCommandBuffer(*cmd);
    cmd->EndSample(kSampler);
    CommandBufferPool::Release(cmd);
}

StarglintFeature::~StarglintFeature() {
    RenderTexture::ReleaseTemporary(m_occlusionTexture);
}

void StarglintFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    if (!m_pass) {
        m_pass = std::make_shared<StarglintPass>(RenderPassEvent::AfterRenderingTransparents);
        m_occlusionPass = std::make_shared<StarglintOcclusionPass>(RenderPassEvent::BeforeRenderingTransparents);
    }
    // Kept across frames and cameras, and shared: the occlusion pass writes the same texture the
    // flare pass samples.
    if (!m_occlusionTexture)
        m_occlusionTexture = RenderTexture::GetTemporary(4, 4, 0, RenderTextureFormat::R8);
    m_pass->Setup(m_occlusionTexture);
    m_occlusionPass->Setup(m_occlusionTexture, occlusionShader);
    // Copy: an update may not change the list, but a batch disabled by scene code during it must not break the walk.
    Platform::detail::WalkCopy<std::shared_ptr<StarglintBatch>> batches(m_walk, StarglintManager::Instance().Batches);
    for (const auto& batch : batches)
        batch->BatchUpdate(*renderingData.cameraData.camera);
    // The order of these two calls does not set the order of execution; the render events given at
    // creation do, and they put occlusion first.
    renderer.EnqueuePass(m_pass);
    renderer.EnqueuePass(m_occlusionPass);
}

} // namespace Elvora
