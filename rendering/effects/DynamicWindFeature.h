// rendering/effects/DynamicWindFeature.h
//
// DynamicWindFeature — two 64 x 64 two-channel half-float fields centred on the actor, shared by the program:
// the grass-collision map ("_WF_GrassCollisionDepthRT": characters press grass down, it fades back over
// fadeOutTime and springs) and the wind-velocity field ("DynamicWind_RT": advected with the actor's movement and
// stamped by queued motors of four shapes). For the main camera the pass runs the collision step in the modes
// Grass and Both and the velocity step in DynamicWind and Both; each step consumes at most one queued entry
// per frame, and offsets and radii are divided by windFieldAreaSize (F). Each frame temporary the pass takes is
// released at the end of that frame. Without drawMotorMat the pass logs kMaterialNotCreated and runs nothing.
// DynamicWindMgr — the one manager (made on demand): the actor position and two first-in first-out queues, the
// motors and the non-player collisions, each capped at MaxWindMotorCount (newer entries are dropped).
// DynamicWindGameController — writes its actor's position into the manager every frame.
// VegetationGlobalWindSetting — publishes the global wind direction (zero for a vector shorter than 0.00001),
// tree speed / 15, grass speed, storm values and the detail textures (the white texture for a missing one).
// Threads: main thread only; the queues are filled by scene code before the pass reads them in the same frame.
#pragma once
#include <tuple>

#include "platform/json/JsonFields.h"
#include <deque>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"

namespace Elvora {

enum class DynamicWindMode : int { Grass = 0, DynamicWind = 1, Both = 2 };
enum class DynamicWindType : int { Omni = 0, Vortex_CW = 1, Vortex_CCW = 2, Rect = 3 };
enum class VegetationDebugType : int {
    Off = 0,
    VertexColorR = 1,
    VertexColorG = 2,
    VertexColorB = 3,
    VertexColorA = 4,
    Normal = 5
};
enum class VegetationTreeAnimQualityType : int { High = 0, Middle = 1 };
enum class VegetationUpdateMode : int { Off = 0, On = 1 };

struct DynamicWindMotorData {
    DynamicWindType dynamicWindType = DynamicWindType::Omni;
    Platform::Vector3 positionWS{};
    Platform::Vector3 windDirection{};
    Platform::Vector3 geometryData{};
    float windStrength = 0;
};

struct GrassCollisionData {
    int CharactorID = 0;
    Platform::Vector3 PosWs{};
    float RadiusWS = 0;
    float CollisionDepth = 0;
    float Stable = 0;
};

struct DynamicWindSetting {
    DynamicWindMode mode = DynamicWindMode::Grass;
    int windFieldAreaSize = 32;
    std::shared_ptr<Platform::Material> drawMotorMat;
    std::shared_ptr<Platform::Material> advectMat;
    Platform::RenderPassEvent dynamicWindEvent = Platform::RenderPassEvent::BeforeRenderingShadows;
    float fadeOutTime = 2;
    float springCircle = 4;
    std::shared_ptr<Platform::Material> grassCollisionMat;
    std::shared_ptr<Platform::Material> grassCollisionFadeMat;
    std::shared_ptr<Platform::Material> grassCollisionMoveMat;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(DynamicWindSetting, mode),
                               PLATFORM_JSON_FIELD(DynamicWindSetting, windFieldAreaSize),
                               PLATFORM_JSON_FIELD(DynamicWindSetting, dynamicWindEvent),
                               PLATFORM_JSON_FIELD(DynamicWindSetting, fadeOutTime),
                               PLATFORM_JSON_FIELD(DynamicWindSetting, springCircle));
    }
};

class DynamicWindMgr : public Platform::Behaviour {
public:
    static constexpr int MaxWindMotorCount = 10;
    static constexpr const char* kObjectName = "DynamicWindMgr";

    static std::shared_ptr<DynamicWindMgr> GetInstance();
    // The manager or none, without making it.
    static std::shared_ptr<DynamicWindMgr> Instance();

    Platform::Vector3 ActorPos() const { return _actorPos; }
    void UpdateActorPos(Platform::Vector3 position) { _actorPos = position; }
    std::deque<DynamicWindMotorData>& Queue_MotorData() { return queue_MotorData; }
    std::deque<GrassCollisionData>& Quene_CollisionNotPlayer() { return quene_CollisionNotPlayer; }

    void AddDynamicWind(DynamicWindType type, float windStrength, Platform::Vector3 worldPos,
                        Platform::Vector3 geometryData, Platform::Vector3 windDirection);
    void AddCollisionWorldSpace(Platform::Vector3 worldPosition, float radius);
    void Init() {}

private:
    std::deque<DynamicWindMotorData> queue_MotorData;
    std::deque<GrassCollisionData> quene_CollisionNotPlayer;
    Platform::Vector3 _actorPos{};
};

class DynamicWindGameController : public Platform::Behaviour {
public:
    void Start() override;
    void Update() override;
    std::shared_ptr<Platform::SceneObject> Actor;
};

class DynamicWindPass : public Platform::ScriptableRenderPass {
public:
    static constexpr const char* kWindSampler = "DynamicWindPass";
    static constexpr const char* kGrassSampler = "GrassCollisionPass";
    static constexpr const char* kMaterialNotCreated = "Material not Created";

    DynamicWindPass(Platform::RenderPassEvent event, Platform::RenderTextureDescriptor windDescriptor,
                    Platform::RenderTextureDescriptor grassDescriptor, const DynamicWindSetting* settings);
    void Setup(std::shared_ptr<Platform::RenderTexture> currentWindTarget,
               std::shared_ptr<Platform::RenderTexture> currentGrassTarget, Platform::Vector3 actor);
    void Execute(Platform::ScriptableRenderContext& context, Platform::RenderingData& renderingData) override;
    void FrameCleanup(Platform::CommandBuffer* cmd) override;
    void RenderGrassCollisionPass(Platform::CommandBuffer& cmd);
    void RendererDynamicWindPass(Platform::CommandBuffer& cmd);

    static int last_VelocityRT_ID();
    static int last_grassCollision_RT_ID();

    Platform::Vector4 actor_pos{};
    Platform::Vector3 actor_oldPos{};
    Platform::Vector3 actor_Pos_Offset{};

private:
    std::shared_ptr<Platform::RenderTexture> dynamicWind_RT_ID;
    std::shared_ptr<Platform::RenderTexture> grassCollision_RT_ID;
    Platform::RenderTextureDescriptor windRTDescriptor;
    Platform::RenderTextureDescriptor grassCollisionRTDescriptor;
    const DynamicWindSetting* windSetting;
    // What this frame took, so that cleanup gives back exactly that.
    bool m_tookVelocity = false;
    bool m_tookGrass = false;
};

class DynamicWindFeature : public Platform::ScriptableRendererFeature {
public:
    static constexpr int WIND_RT_SIZE = 64;
    static constexpr const char* kVelocityName = "DynamicWind_RT";
    static constexpr const char* kGrassCollisionName = "_WF_GrassCollisionDepthRT";

    ~DynamicWindFeature() override;
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, Platform::RenderingData& renderingData) override;
    void DestroyRes() override;

    // The program's one pair of fields (none before the first Create or after DestroyRes).
    static std::shared_ptr<Platform::RenderTexture>& RT_Velocity();
    static std::shared_ptr<Platform::RenderTexture>& RT_GrassCollision();

    DynamicWindSetting settings;
    const std::shared_ptr<DynamicWindPass>& pass() const { return dynamicWindPass; }

protected:
    void Dispose(bool disposing) override;

private:
    Platform::RenderTextureDescriptor windRTDescriptor;
    Platform::RenderTextureDescriptor grassCollisionRTDescriptor;
    std::shared_ptr<DynamicWindPass> dynamicWindPass;
};

class VegetationGlobalWindSetting : public Platform::Behaviour {
public:
    static constexpr const char* kDebugShader = "Vegetation/VegetationDebug";
    static constexpr float kTinyWind = 0.00001f;

    void Start() override;
    void Update() override;
    void SetGlobalShaderParameters();

    VegetationDebugType vegetationDebugType = VegetationDebugType::Off;
    VegetationUpdateMode vegetationUpdateMode = VegetationUpdateMode::Off;
    Platform::Vector3 windDir{};
    VegetationTreeAnimQualityType vegetationTreeAnimQualityType = VegetationTreeAnimQualityType::High;
    float globalTreeSpeed = 1;
    std::shared_ptr<Platform::Texture2D> ambientTexture;
    std::shared_ptr<Platform::Texture2D> detailNoiseH;
    std::shared_ptr<Platform::Texture2D> detailNoiseL;
    float globalGrassSpeed = 1;
    float stormFrontTime = 0, stormMiddleTime = 0, stormBackTime = 0, stormSlientTime = 0;
    float stormStrength = 0;
    std::shared_ptr<Platform::Shader> debugShader;
    bool debugShader_ON = false;
    Platform::Vector4 curStormParams{};
};

} // namespace Elvora
