/*
 * Runs six effect features through a renderer of its own and reports which passes ran and which
 * shader keywords are on. Start builds the features, the renderer, a camera if there is none and a
 * small scene, then registers Frame with the player loop and Quit with the engine's quitting
 * event. Frame moves the wind's actor, switches the high-definition shadow off half way, renders,
 * and prints its report from that frame's render context. The entry table ties it together: it
 * feeds the renderer and tells Report which passes and keywords belong to which feature.
 */
#include "client/app/EffectsSample.h"

#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "client/app/StartOnce.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderGlobals.h"
#include "rendering/effects/DynamicWindFeature.h"
#include "rendering/effects/GTAORenderFeature.h"
#include "rendering/effects/HighDefinitionShadowFeature.h"
#include "rendering/effects/StarglintFeature.h"
#include "rendering/effects/VolumetricFogFeature.h"
#include "shadow-cache/TransparentShadowFeature.h"

namespace Vorex::Client {
namespace {

using namespace Platform;

constexpr const char* kSystemName = "EffectsSample";

std::shared_ptr<Shader> KeepShader(const std::string& name, int passes) {
    auto keep = [](const Texture2D&, Texture2D&, const Material&) {};
    return std::make_shared<Shader>(name, std::vector<ShaderPass>(static_cast<std::size_t>(passes), keep));
}

// One row of the report. The order of the rows is also the order in which the features join the
// renderer.
struct Entry {
    const char* name;
    std::shared_ptr<ScriptableRendererFeature> feature;
    std::vector<std::string> keywords;
    // Whether a pass that ran belongs to this feature.
    bool (*owns)(const std::shared_ptr<ScriptableRenderPass>&);
};

// True when the pass is of at least one of the listed types. Each instance is a plain function,
// which is why it fits the pointer in Entry; Starglint lists two types because its passes come in
// two classes.
template <class... P> bool OwnsAny(const std::shared_ptr<ScriptableRenderPass>& pass) {
    return ((std::dynamic_pointer_cast<P>(pass) != nullptr) || ...);
}

class Sample {
public:
    void Start(double seconds) {
        // The run length sets only the pace of the walk and the moment of the switch; nothing in
        // this class ends the run.
        m_seconds = seconds;
        m_startTime = Time::TimeSinceStart();
        auto gtao = std::make_shared<Elvota::GTAO::GTAORenderFeature>();
        gtao->settings().s = KeepShader("Sample/GTAO", 5);
        gtao->settings().MultiBounce = true;
        auto fog = std::make_shared<Elvora::VolumetricFogFeature>();
        fog->settings.filterShader = KeepShader(Elvora::VolumetricFogFeature::kFilterShader, 1);
        fog->settings.composeShader = KeepShader(Elvora::VolumetricFogFeature::kComposeShader, 1);
        fog->settings.copyDepthShader = KeepShader(Elvora::VolumetricFogFeature::kCopyDepthShader, 1);
        // Kept as a member, unlike most of the other features, because Frame switches it off later
        // and asks for its shadow map.
        m_hd = std::make_shared<Elvora::HighDefinitionShadowFeature>();
        m_hd->settings.textureSize = Elvora::TextureSize::_256x256;
        auto wind = std::make_shared<Elvora::DynamicWindFeature>();
        wind->settings.mode = Elvora::DynamicWindMode::Both;
        for (auto* m : {&wind->settings.drawMotorMat, &wind->settings.advectMat, &wind->settings.grassCollisionMat,
                        &wind->settings.grassCollisionFadeMat, &wind->settings.grassCollisionMoveMat})
            *m = std::make_shared<Material>("Sample/Wind");
        auto transparent = std::make_shared<TransparentShadowFeature>();
        auto flares = std::make_shared<Elvora::StarglintFeature>();
        flares->occlusionShader = KeepShader("Sample/FlareOcclusion", 1);
        m_entries = {
            {"GTAO",
             gtao,
             {"_SCREEN_SPACE_OCCLUSION", "_SCREEN_SPACE_OCCLUSION_GTAO_MB"},
             OwnsAny<Elvota::GTAO::GTAOPass>},
            {"VolumetricFog", fog, {"_NoiseEnable", "_HighQuality"}, OwnsAny<Elvora::VolumetricFogPass>},
            {"HighDefinitionShadow", m_hd, {"_HD_SHADOW_RECEIVER"}, OwnsAny<Elvora::HighDefinitionShadowPass>},
            {"DynamicWind", wind, {}, OwnsAny<Elvora::DynamicWindPass>},
            {"TransparentShadow", transparent, {"_TRANSPARENT_SHADOW"}, OwnsAny<TransparentShadowPass>},
            {"Starglint", flares, {}, OwnsAny<Elvora::StarglintPass, Elvora::StarglintOcclusionPass>},
        };
        m_renderer = std::make_shared<ScriptableRenderer>();
        for (const auto& e : m_entries)
            m_renderer->AddRendererFeature(e.feature);

        // An existing main camera is used as it is. Otherwise one is made with the main camera tag
        // and a 64 by 36 target, so it does not draw to the screen.
        m_main = Camera::Main();
        if (!m_main) {
            auto object = SceneObject::Create("effects sample camera");
            object->SetTag(Camera::kMainCameraTag);
            m_main = object->AddComponent<Camera>();
            m_main->SetTargetTexture(std::make_shared<RenderTexture>(64, 36, 24, RenderTextureFormat::Default));
        }
        MakeScene();
        // Registered last, when all that Frame uses is in place. Both callbacks capture this, so
        // the object has to outlive the player-loop system and the quitting event.
        m_systemId = PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, kSystemName, [this] { Frame(); });
        Engine::quitting.Add([this] { Quit(); });
    }

private:
    void MakeScene() {
        auto sun = SceneObject::Create("effects sample sun");
        sun->GetTransform()->SetRotation(Quaternion::AngleAxis(60, {1, 0, 0}));
        sun->AddComponent<Light>();
        sun->AddComponent<Elvora::HighDefinitionLight>();
        auto caster = SceneObject::Create("effects sample caster");
        auto mesh = std::make_shared<Mesh>("effects sample box");
        // Two opposite corners without triangles: enough for bounds 2 units wide, high and deep,
        // standing on the ground plane.
        mesh->vertices = {{-1, 0, -1}, {1, 2, 1}};
        caster->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        caster->AddComponent<MeshRenderer>();
        caster->AddComponent<Elvora::HighDefinitionShadow>();
        auto batch = SceneObject::Create("effects sample flares")->AddComponent<Elvora::StarglintBatch>();
        batch->flares = {{{0, 20, 80}, {0, 1, 0}, 1, true}, {{4, 3, 20}, {0, 1, 0}, 1, false}};
        batch->material = std::make_shared<Material>("Sample/Flare");
        batch->SetUpMeshes();
        // Kept for Frame, which has it write its shader parameters every frame.
        m_wind = SceneObject::Create("effects sample wind")->AddComponent<Elvora::VegetationGlobalWindSetting>();
        m_wind->windDir = {1, 0, 1};
        PipelineShadows::Lighting().mainLightIndex = 0;
    }

    // Builds one line from the passes in the given context and the keywords as they stand now, so
    // it has to be called after Render. An entry without keywords, such as DynamicWind, ends in
    // empty brackets.
    std::string Report(const ScriptableRenderContext& context) const {
        std::string line;
        for (const auto& e : m_entries) {
            int passes = 0;
            // Adds one for each pass that ran for the main camera and belongs to this entry; a
            // pass for another camera is not counted.
            for (const auto& run : context.PassesRun())
                passes += run.camera == m_main && e.owns(run.pass);
            std::string on;
            for (const auto& k : e.keywords)
                if (ShaderGlobals::IsKeywordEnabled(k))
                    on += (on.empty() ? "" : ",") + k;
            line +=
                std::string(line.empty() ? "" : "; ") + e.name + " " + std::to_string(passes) + " passes (" + on + ")";
        }
        return line;
    }

    void Frame() {
        ++m_frames;
        // Share of the run that has passed, not capped at 1. A length of zero or less counts as
        // finished, so the switch then falls in the first frame.
        const double progress = m_seconds > 0 ? (Time::TimeSinceStart() - m_startTime) / m_seconds : 1;
        // The main camera is the render sample's, which moves it; the wind's actor walks on its own.
        const Vector3 actor{static_cast<float>(progress) * 6, 0, static_cast<float>(progress) * 3};
        // The actor walks in a straight line, from the origin to (3, 0, 1.5) half way and (6, 0,
        // 3) at the end.
        Elvora::DynamicWindMgr::GetInstance()->UpdateActorPos(actor);
        // Adds a wind at the actor's place in frames 1, 11, 21 and so on.
        if (m_frames % 10 == 1)
            Elvora::DynamicWindMgr::GetInstance()->AddDynamicWind(Elvora::DynamicWindType::Omni, 1, actor, {2, 0, 0},
                                                                  {});
        // Happens once, before this frame's Render. The line printed here shows what SetActive
        // itself did to the keyword and the map; the report after Render shows the first frame
        // without the feature. For a run of 20 seconds that is the first frame at or after 10
        // seconds.
        if (!m_switched && progress >= 0.5) {
            m_hd->SetActive(false);
            m_switched = true;
            m_switchFrame = m_frames;
            PrintLine("effects: switched HighDefinitionShadow off by SetActive at frame " + std::to_string(m_frames) +
                      ": _HD_SHADOW_RECEIVER " +
                      (ShaderGlobals::IsKeywordEnabled("_HD_SHADOW_RECEIVER") ? "on" : "off") + ", shadow map " +
                      (m_hd->shadowMap() ? "held" : "released"));
        }
        // A new context each frame, so PassesRun holds the passes of this frame alone.
        ScriptableRenderContext context;
        m_renderer->Render(context, {m_main});
        m_wind->SetGlobalShaderParameters();
        if (m_frames == 1)
            PrintLine("effects: frame 1 " + Report(context));
        // The switch frame was set above in the same call, so this line comes out once, in the
        // frame of the switch.
        if (m_switched && m_frames == m_switchFrame)
            PrintLine("effects: after the switch " + Report(context));
    }

    void Quit() {
        // A negative id means not registered or already removed, so a second call prints nothing.
        if (m_systemId < 0)
            return;
        PlayerLoop::RemoveSystem(m_systemId);
        // The figures below are read while m_entries still holds the features, so the targets they
        // keep are part of the count.
        m_systemId = -1;
        // What the features keep across frames is theirs: the history pairs, the fog depth copy, the flare target.
        PrintLine("effects: " + std::to_string(m_frames) + " frames rendered, " +
                  std::to_string(RenderTexture::TemporaryCount()) + " pooled targets held, " +
                  std::to_string(CommandBufferPool::OutCount()) + " command lists out");
    }

    double m_seconds = 0;
    double m_startTime = 0;
    // Shares ownership of the features with the renderer's list.
    std::vector<Entry> m_entries;
    std::shared_ptr<ScriptableRenderer> m_renderer;
    std::shared_ptr<Elvora::HighDefinitionShadowFeature> m_hd;
    std::shared_ptr<Elvora::VegetationGlobalWindSetting> m_wind;
    std::shared_ptr<Camera> m_main;
    bool m_switched = false;
    long m_frames = 0, m_switchFrame = 0;
    int m_systemId = -1;
};

} // namespace

void StartEffectsSample(double seconds) {
    StartOnce<Sample>(seconds);
}

} // namespace Vorex::Client
