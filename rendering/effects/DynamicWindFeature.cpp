/*
 * Keeps two actor-centred fields, wind velocity and grass collision, up to date on the GPU and
 * publishes them to shaders together with global vegetation wind values. Scene code fills the
 * manager's queues and actor position; for the main camera the feature passes both fields and that
 * position to Setup, then enqueues the pass. Execute records the blits, and FrameCleanup returns
 * the temporaries they used. The manager and both fields sit in one static record, so every
 * feature instance works on the same pair and disposing one empties it for the others.
 */
#include "rendering/effects/DynamicWindFeature.h"

#include <stdexcept>

#include "engine/render-features/FeatureSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/render/Texture2D.h"
#include "rendering/effects/GraphicsUtility.h"

namespace Elvora {

using namespace Platform;
using Elvota::GTAO::GraphicsUtility;

namespace {

struct Statics {
    std::shared_ptr<DynamicWindMgr> manager;
    std::shared_ptr<RenderTexture> velocity;
    std::shared_ptr<RenderTexture> grassCollision;
};
// Built on first call, so the reset hook and code in other translation units can't reach it before
// it is constructed.
Statics& TheStatics() {
    static Statics statics;
    return statics;
}
// Registration happens during static initialisation; the bool exists only to trigger it. A reset
// drops the manager and both fields together.
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::World, "DynamicWind", [] { TheStatics() = {}; });

// The persistent fields and the frame temporaries share this description, because CopyTexture
// between them needs matching size and format.
RenderTextureDescriptor FieldDescriptor() {
    return {DynamicWindFeature::WIND_RT_SIZE, DynamicWindFeature::WIND_RT_SIZE, 0, RenderTextureFormat::RGHalf, 1};
}

std::shared_ptr<RenderTexture> MakeField(const char* name) {
    const auto d = FieldDescriptor();
    auto texture = std::make_shared<RenderTexture>(d.width, d.height, 0, d.colorFormat);
    texture->SetName(name);
    texture->SetUseMipMap(false);
    texture->SetVolumeDepth(1);
    texture->Create();
    return texture;
}

// Takes the slot by reference and leaves it null, so a later Create builds a new field and a
// repeated call returns early.
void FreeField(std::shared_ptr<RenderTexture>& texture) {
    if (!texture)
        return;
    texture->Release();
    // Destroying an engine object is left to the main thread; elsewhere only the release and the
    // dropped reference happen.
    if (IsMainThread())
        Object::DestroyImmediate(texture);
    texture.reset();
}

// There is no zero check, so the divisor must be non-zero. For the fields this means
// windFieldAreaSize must not be 0.
Vector3 Divided(Vector3 v, float f) {
    return {v.x / f, v.y / f, v.z / f};
}

} // namespace

// ---- manager ----

std::shared_ptr<DynamicWindMgr> DynamicWindMgr::GetInstance() {
    auto& manager = TheStatics().manager;
    // A non-null pointer is not enough: the engine may have destroyed the component while this
    // reference still holds it, and then a new one is made.
    if (manager && IsAlive(manager))
        return manager;
    auto object = SceneObject::Create(kObjectName);
    manager = object->AddComponent<DynamicWindMgr>();
    // DontDestroyOnLoad applies to play mode; outside it the object is hidden and kept out of
    // saved scenes instead.
    if (Application::IsPlaying())
        Object::DontDestroyOnLoad(object);
    else
        object->SetHideFlags(HideFlags::HideAndDontSave);
    return manager;
}

// Used by rendering code, which must cope with null, so that drawing a frame never creates a scene
// object.
std::shared_ptr<DynamicWindMgr> DynamicWindMgr::Instance() {
    auto& manager = TheStatics().manager;
    return manager && IsAlive(manager) ? manager : nullptr;
}

void DynamicWindMgr::AddDynamicWind(DynamicWindType type, float windStrength, Vector3 worldPos, Vector3 geometryData,
                                    Vector3 windDirection) {
    if (static_cast<int>(queue_MotorData.size()) >= MaxWindMotorCount)
        return;
    // The initialiser follows the struct's field order, not the parameter order: direction comes
    // before geometry here.
    queue_MotorData.push_back({type, worldPos, windDirection, geometryData, windStrength});
}

void DynamicWindMgr::AddCollisionWorldSpace(Vector3 worldPosition, float radius) {
    // Only one collision leaves per frame: without a bound a burst of reports would grow the queue for good.
    if (static_cast<int>(quene_CollisionNotPlayer.size()) >= MaxWindMotorCount)
        return;
    quene_CollisionNotPlayer.push_back({0, worldPosition, radius, 1, 1});
}

void DynamicWindGameController::Start() {
    // An actor assigned beforehand wins; otherwise the component tracks its own object.
    if (!Actor)
        Actor = GetSceneObject();
}

void DynamicWindGameController::Update() {
    if (Actor)
        DynamicWindMgr::GetInstance()->UpdateActorPos(Actor->GetTransform()->GetPosition());
}

// ---- pass ----

int DynamicWindPass::last_VelocityRT_ID() {
    static const int id = PropertyId("last_VelocityRT");
    return id;
}
int DynamicWindPass::last_grassCollision_RT_ID() {
    static const int id = PropertyId("last_GrassCollisionRT");
    return id;
}

// Settings are kept by pointer, not copied: edits take effect on the next frame, and the owner
// must outlive the pass.
DynamicWindPass::DynamicWindPass(RenderPassEvent event, RenderTextureDescriptor windDescriptor,
                                 RenderTextureDescriptor grassDescriptor, const DynamicWindSetting* settings)
    : windRTDescriptor(windDescriptor), grassCollisionRTDescriptor(grassDescriptor), windSetting(settings) {
    renderPassEvent = event;
}

void DynamicWindPass::Setup(std::shared_ptr<RenderTexture> currentWindTarget,
                            std::shared_ptr<RenderTexture> currentGrassTarget, Vector3 actor) {
    dynamicWind_RT_ID = std::move(currentWindTarget);
    grassCollision_RT_ID = std::move(currentGrassTarget);
    const float f = static_cast<float>(windSetting->windFieldAreaSize);
    // Must be computed before actor_oldPos is overwritten. With an area of 32, a move from x = 10
    // to x = 12 gives 2 / 32 = 0.0625 of the field's width. The old position starts at zero, so
    // the first call measures from the origin.
    actor_Pos_Offset = Divided(actor - actor_oldPos, f);
    actor_oldPos = actor;
    // The fourth component carries the area size, so one global holds both the centre and the
    // scale of the fields.
    actor_pos = {actor.x, actor.y, actor.z, f};
    ShaderGlobals::SetVector(PropertyIdOf<"WF_ActorCenterWS">(), actor_pos);
}

// A blit can't sample the texture it writes, so the steps alternate between the persistent field p
// and the temporary t, and the source global is set again before each blit.
void DynamicWindPass::RenderGrassCollisionPass(CommandBuffer& cmd) {
    const auto& s = *windSetting;
    const float f = static_cast<float>(s.windFieldAreaSize);
    const float dt = Time::DeltaTime();
    const RenderTargetIdentifier p(grassCollision_RT_ID);
    const RenderTargetIdentifier t(last_grassCollision_RT_ID());
    const int depthId = PropertyIdOf<"_WF_GrassCollisionDepthRT">();
    cmd.GetTemporaryRT(last_grassCollision_RT_ID(), grassCollisionRTDescriptor, FilterMode::Bilinear);
    m_tookGrass = true;
    auto& fade = *s.grassCollisionFadeMat;
    // Over fadeOutTime seconds these steps add up to 1: with 2 seconds and a frame of 0.02 the
    // step is 0.01. fadeOutTime must not be 0.
    fade.SetFloat("WF_FadeDeltaHeight", (1 / s.fadeOutTime) * dt);
    fade.SetFloat("WF_StableRate", dt);
    fade.SetVector("WF_ActorMoveOffset", {actor_Pos_Offset.x, actor_Pos_Offset.z, 0, 0});
    cmd.SetGlobalTexture(depthId, p);
    GraphicsUtility::BlitSRT(cmd, t, fade, 0);
    auto manager = DynamicWindMgr::Instance();
    if (manager && !manager->Quene_CollisionNotPlayer().empty()) {
        // Copied by value, since pop_front destroys the element.
        const auto c = manager->Quene_CollisionNotPlayer().front();
        manager->Quene_CollisionNotPlayer().pop_front();
        auto& collision = *s.grassCollisionMat;
        collision.SetFloat("WF_CollisionRadius", c.RadiusWS / f);
        // x and z become fractions of the area relative to the actor, so 8 units away in an area
        // of 32 gives 0.25; y is passed on in world units.
        collision.SetVector("WF_CollisionToCenterOffset",
                            {(c.PosWs.x - actor_pos.x) / f, c.PosWs.y, (c.PosWs.z - actor_pos.z) / f, 0});
        cmd.SetGlobalTexture(depthId, t);
        GraphicsUtility::BlitSRT(cmd, p, collision, 0);
    }
    cmd.SetGlobalTexture(depthId, p);
    auto& move = *s.grassCollisionMoveMat;
    move.SetFloat("WF_GrassSpringCircle", s.springCircle);
    GraphicsUtility::BlitSRT(cmd, t, move, 0);
    // What shaders get is the temporary, not the persistent field, so it has to stay allocated
    // until FrameCleanup.
    cmd.SetGlobalTexture(PropertyIdOf<"_WF_GrassCollisionRT">(), t);
}

// Each step reads the persistent field v, writes the temporary t and copies t back, so v holds the
// newest state for the next step and the next frame.
void DynamicWindPass::RendererDynamicWindPass(CommandBuffer& cmd) {
    const auto& s = *windSetting;
    const float f = static_cast<float>(s.windFieldAreaSize);
    const RenderTargetIdentifier v(dynamicWind_RT_ID);
    const RenderTargetIdentifier t(last_VelocityRT_ID());
    const int velocityId = PropertyIdOf<"WF_DynamicWindVelocityRT">();
    cmd.GetTemporaryRT(last_VelocityRT_ID(), windRTDescriptor, FilterMode::Bilinear);
    m_tookVelocity = true;
    auto& advect = *s.advectMat;
    advect.SetVector("WF_ActorMoveOffset", {actor_Pos_Offset.x, actor_Pos_Offset.y, actor_Pos_Offset.z, 0});
    advect.SetFloat("WF_DeltaTime", Time::DeltaTime());
    cmd.SetGlobalTexture(velocityId, v);
    GraphicsUtility::BlitSRT(cmd, t, advect, 0);
    cmd.CopyTexture(t, v);
    auto manager = DynamicWindMgr::Instance();
    if (manager && !manager->Queue_MotorData().empty()) {
        const auto m = manager->Queue_MotorData().front();
        manager->Queue_MotorData().pop_front();
        auto& motor = *s.drawMotorMat;
        const Vector3 actor{actor_pos.x, actor_pos.y, actor_pos.z};
        const Vector3 offset = Divided(m.positionWS - actor, f);
        const int type = static_cast<int>(m.dynamicWindType);
        // The type doubles as the shader pass index below, so a value outside 0 to 3 draws
        // nothing, though its entry has already left the queue.
        if (type >= 0 && type <= 3) {
            motor.SetVector("WF_DynamicWindToCenterOffset", {offset.x, offset.y, offset.z, 0});
            // A rectangle needs a direction and extents, of which only x and y are scaled by the
            // area. The other shapes use geometryData.x as a radius: 4 in an area of 32 becomes
            // 0.125.
            if (m.dynamicWindType == DynamicWindType::Rect) {
                motor.SetVector("WF_DynamicWindDir", {m.windDirection.x, m.windDirection.y, m.windDirection.z, 0});
                motor.SetVector("WF_DynamicWindGeometry",
                                {m.geometryData.x / f, m.geometryData.y / f, m.geometryData.z, 0});
            } else {
                motor.SetFloat("WF_DynamicWindRadius", m.geometryData.x / f);
            }
            motor.SetFloat("WF_DynamicWindStrength", m.windStrength);
            cmd.SetGlobalTexture(velocityId, v);
            GraphicsUtility::BlitSRT(cmd, t, motor, type);
            cmd.CopyTexture(t, v);
        }
    }
    cmd.SetGlobalTexture(PropertyIdOf<"_WF_DynamicWindRT">(), v);
}

void DynamicWindPass::Execute(ScriptableRenderContext& context, RenderingData&) {
    // Cleared before any early return, so cleanup never releases a temporary that this frame did
    // not take.
    m_tookVelocity = m_tookGrass = false;
    const auto& s = *windSetting;
    if (!s.drawMotorMat) {
        Log::Error(kMaterialNotCreated);
        return;
    }
    if (s.mode != DynamicWindMode::Grass) {
        if (!s.advectMat || !dynamicWind_RT_ID) {
            Log::Error(kMaterialNotCreated);
            // Leaves Execute entirely, so in mode Both the grass step is skipped too.
            return;
        }
        auto cmd = CommandBufferPool::Get(kWindSampler);
        cmd->BeginSample(kWindSampler);
        RendererDynamicWindPass(*cmd);
        cmd->EndSample(kWindSampler);
        context.ExecuteCommandBuffer(*cmd);
        // Goes back to the pool only after submission, since a pooled buffer may be handed out
        // again.
        CommandBufferPool::Release(cmd);
    }
    if (s.mode != DynamicWindMode::DynamicWind) {
        if (!s.grassCollisionMat || !s.grassCollisionFadeMat || !s.grassCollisionMoveMat || !grassCollision_RT_ID) {
            Log::Error(kMaterialNotCreated);
            return;
        }
        auto cmd = CommandBufferPool::Get(kGrassSampler);
        cmd->BeginSample(kGrassSampler);
        RenderGrassCollisionPass(*cmd);
        cmd->EndSample(kGrassSampler);
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
}

void DynamicWindPass::FrameCleanup(CommandBuffer* cmd) {
    RequireCmd(cmd);
    if (m_tookVelocity)
        cmd->ReleaseTemporaryRT(last_VelocityRT_ID());
    if (m_tookGrass)
        cmd->ReleaseTemporaryRT(last_grassCollision_RT_ID());
    // Makes a second cleanup without an Execute in between release nothing.
    m_tookVelocity = m_tookGrass = false;
}

// ---- feature ----

std::shared_ptr<RenderTexture>& DynamicWindFeature::RT_Velocity() {
    return TheStatics().velocity;
}
std::shared_ptr<RenderTexture>& DynamicWindFeature::RT_GrassCollision() {
    return TheStatics().grassCollision;
}

// Inside a destructor the virtual call resolves to this class's own Dispose.
DynamicWindFeature::~DynamicWindFeature() {
    Dispose(true);
}

void DynamicWindFeature::Create() {
    windRTDescriptor = FieldDescriptor();
    grassCollisionRTDescriptor = FieldDescriptor();
    // An existing field is kept with its contents when Create runs again; the pass below is always
    // new and starts with a zero old position.
    if (!RT_Velocity())
        RT_Velocity() = MakeField(kVelocityName);
    if (!RT_GrassCollision())
        RT_GrassCollision() = MakeField(kGrassCollisionName);
    dynamicWindPass = std::make_shared<DynamicWindPass>(settings.dynamicWindEvent, windRTDescriptor,
                                                        grassCollisionRTDescriptor, &settings);
}

void DynamicWindFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    // Setup must run once per frame: a second call with the same actor position would turn the
    // movement offset into zero.
    if (!IsMainCamera(renderingData.cameraData) || !dynamicWindPass)
        return;
    auto manager = DynamicWindMgr::Instance();
    dynamicWindPass->Setup(RT_Velocity(), RT_GrassCollision(), manager ? manager->ActorPos() : Vector3{});
    renderer.EnqueuePass(dynamicWindPass);
}

void DynamicWindFeature::DestroyRes() {
    Dispose(true);
}

void DynamicWindFeature::Dispose(bool) {
    FreeField(RT_Velocity());
    FreeField(RT_GrassCollision());
}

// ---- vegetation wind ----

void VegetationGlobalWindSetting::Start() {
    debugShader = Shader::Find(kDebugShader);
    vegetationDebugType = VegetationDebugType::Off;
    // Publishes once even when the update mode is Off, so shaders have values from the start.
    SetGlobalShaderParameters();
}

void VegetationGlobalWindSetting::Update() {
    if (vegetationUpdateMode == VegetationUpdateMode::On)
        SetGlobalShaderParameters();
}

void VegetationGlobalWindSetting::SetGlobalShaderParameters() {
    const float length = windDir.Magnitude();
    // Normalises the direction, for example (3, 0, 4) with length 5 to (0.6, 0, 0.8); the
    // threshold avoids dividing by a length near zero.
    const Vector3 d = length > kTinyWind ? Divided(windDir, length) : Vector3{};
    ShaderGlobals::SetVector(PropertyIdOf<"_Global_WindDir">(), {d.x, d.y, d.z, 0});
    ShaderGlobals::SetFloat(PropertyIdOf<"_Global_TreeSpeed">(), globalTreeSpeed / 15);
    ShaderGlobals::SetFloat(PropertyIdOf<"_Global_GrassSpeed">(), globalGrassSpeed);
    // Scales all four storm times: grass speed 1 and strength 0.5 give 1.5, so a front time of 2
    // is published as 3.
    const float k = globalGrassSpeed + stormStrength;
    curStormParams = {stormFrontTime * k, stormMiddleTime * k, stormBackTime * k, stormSlientTime * k};
    ShaderGlobals::SetFloat(PropertyIdOf<"_StormStrength">(), stormStrength);
    ShaderGlobals::SetVector(PropertyIdOf<"_StormParams">(), curStormParams);
    auto orWhite = [](const std::shared_ptr<Texture2D>& t) { return t ? t : Texture2D::whiteTexture(); };
    ShaderGlobals::SetTexture(PropertyIdOf<"_Global_AmbientMap">(), orWhite(ambientTexture));
    // At Middle quality the two noise globals are not touched and keep whatever was set before.
    if (vegetationTreeAnimQualityType == VegetationTreeAnimQualityType::High) {
        ShaderGlobals::SetTexture(PropertyIdOf<"_Global_Tree_DetailNoiseMap_H">(), orWhite(detailNoiseH));
        ShaderGlobals::SetTexture(PropertyIdOf<"_Global_Tree_DetailNoiseMap_L">(), orWhite(detailNoiseL));
    }
}

} // namespace Elvora
