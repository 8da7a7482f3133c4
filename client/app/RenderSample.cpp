/*
 * Drives a renderer with seven features by hand, once a frame, for a main and a reflection camera,
 * and prints which passes ran. Start builds the features, cameras and a particle effect and
 * registers Frame with the player loop. Frame moves the main camera away, switches one feature off
 * at half time, renders into a fresh context and reads the results back from it. The same movement
 * is what takes the effect through its detail levels, and Quit prints the totals.
 */
#include "client/app/RenderSample.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "client/app/StartOnce.h"
#include "engine/particles/ParticleLODGroup.h"
#include "engine/render-features/DepthPrePassFeatures.h"
#include "engine/render-features/FXAAFeature.h"
#include "engine/render-features/OutlineFeatures.h"
#include "engine/render-features/RenderFeatureMgr.h"
#include "engine/render-features/TerrainBlendingFeature.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/Texture2D.h"

namespace Vorex::Client {
namespace {

using namespace Platform;

constexpr const char* kSystemName = "RenderSample";
// Used both to name the feature in Start and to address it in the switch, so the two cannot drift
// apart.
constexpr const char* kSwitched = "TerrainBlending";
// The camera's path away from the effect, in units (the effect's levels end at 2, 5 and 10 units).
constexpr float kPathLength = 12;

std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::shared_ptr<Shader> CopyShader(const std::string& name) {
    auto copy = [](const Texture2D& source, Texture2D& target, const Material&) {
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x)
                target.SetPixel(x, y,
                                source.GetPixel(std::min(x, source.Width() - 1), std::min(y, source.Height() - 1)));
    };
    // The same copy is given twice, so that pass indices 0 and 1 both exist for the features that
    // use this shader.
    return std::make_shared<Shader>(name, std::vector<ShaderPass>{copy, copy});
}

// Finds the pass type by trying casts one after another. A feature added to the sample needs a
// line here, or its passes are listed as "other"; a null pass ends there too.
std::string NameOf(const std::shared_ptr<ScriptableRenderPass>& pass) {
    if (std::dynamic_pointer_cast<Elvora::TerrainBlendingPass>(pass))
        return "TerrainBlending";
    if (std::dynamic_pointer_cast<Elvora::DepthPrePass>(pass))
        return "DepthPrePass";
    if (std::dynamic_pointer_cast<Elvora::TransparentDepthPass>(pass))
        return "TransparentDepth";
    if (std::dynamic_pointer_cast<Elvora::FXAAPass>(pass))
        return "FXAA";
    if (std::dynamic_pointer_cast<Elvora::OutlineBlurPass>(pass))
        return "OutlineBlur";
    if (std::dynamic_pointer_cast<Elvora::DepthOutlinePass>(pass))
        return "DepthOutline";
    if (std::dynamic_pointer_cast<Elvora::MyDepthPeelingRenderPass>(pass))
        return "DepthPeeling";
    return "other";
}

// Owns the objects Frame works on. The frame and quit callbacks capture a bare `this`, so the
// object must not move or go away while they are registered.
class Sample {
public:
    void Start(double seconds) {
        m_seconds = seconds;
        m_startTime = Time::TimeSinceStart();
        m_renderer = std::make_shared<ScriptableRenderer>();
        auto terrain = std::make_shared<Elvora::TerrainBlendingFeature>();
        terrain->SetName(kSwitched);
        auto prepass = std::make_shared<Elvora::DepthPrePassRenderFeature>();
        prepass->SetName("DepthPrePass");
        auto transparent = std::make_shared<Elvora::TransparentDepth>();
        transparent->SetName("TransparentDepth");
        auto fxaa = std::make_shared<Elvora::FXAAFeature>();
        fxaa->SetName("FXAA");
        // Both shader slots are filled, so either one the feature picks has a shader.
        fxaa->m_shaderOp = CopyShader("Sample/FXAA");
        fxaa->m_shaderLegacy = CopyShader("Sample/FXAA Legacy");
        auto outline = std::make_shared<Elvora::OutlineBlurFeature>();
        outline->SetName("OutlineBlur");
        outline->BlurSettings.dualKawaseBlurShader = CopyShader("Sample/Blur");
        outline->blitSettings.BlitShader = CopyShader("Sample/Blit");
        auto depthOutline = std::make_shared<Elvora::DepthOutlineFeature>();
        depthOutline->SetName("DepthOutline");
        depthOutline->DepthOutlineShader = CopyShader("Sample/DepthOutline");
        auto peeling = std::make_shared<Elvora::DepthPeelingPassFeature>();
        peeling->SetName("DepthPeeling");
        peeling->Settings.Layer = 2;
        peeling->Settings.BlitShader = CopyShader("Sample/Peel");
        for (const std::shared_ptr<ScriptableRendererFeature>& f :
             std::vector<std::shared_ptr<ScriptableRendererFeature>>{terrain, prepass, transparent, fxaa, outline,
                                                                     depthOutline, peeling})
            m_renderer->AddRendererFeature(f);
        auto asset = std::make_shared<ScriptablePipelineAsset>("RenderSamplePipeline");
        asset->renderers.push_back(m_renderer);
        // The pipeline becomes the default one for the process and is not put back at the quit,
        // unlike a temporary swap.
        RenderPipelineSettings::SetDefaultPipeline(asset);

        m_main = Camera::Main();
        // An existing main camera is used as it is, with its own target, though Frame will move
        // it. The small 64 by 36 target is made just for the camera created here.
        if (!m_main) {
            auto object = SceneObject::Create("render sample camera");
            object->SetTag(Camera::kMainCameraTag);
            m_main = object->AddComponent<Camera>();
            m_main->SetTargetTexture(std::make_shared<RenderTexture>(64, 36, 24, RenderTextureFormat::Default));
        }
        // A second camera of another type, so the printed pass lists show which features treat
        // reflection cameras differently.
        auto reflection = SceneObject::Create("render sample reflection camera")->AddComponent<Camera>();
        reflection->SetCameraType(CameraType::Reflection);
        reflection->SetTargetTexture(std::make_shared<RenderTexture>(32, 18, 24, RenderTextureFormat::Default));
        m_reflection = reflection;
        // Needs m_main, whose field of view goes into the level distances.
        MakeEffect();
        m_systemId = PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, kSystemName, [this] { Frame(); });
        Engine::quitting.Add([this] { Quit(); });
    }

private:
    // Builds one emitter under a group with three detail levels. The rate of 40, the burst of 8
    // and the limit of 100 particles are written twice, to the emitter and as defaults in each
    // level's item, and must be changed together.
    void MakeEffect() {
        auto root = SceneObject::Create("render sample effect");
        m_group = root->AddComponent<Elvora::ParticleLODGroup>();
        auto emitter = SceneObject::Create("render sample emitter");
        emitter->GetTransform()->SetParent(root->GetTransform());
        m_emitter = emitter->AddComponent<ParticleSystem>();
        m_emitter->emission().rateOverTime = MinMaxCurve(40.0f);
        m_emitter->emission().SetBursts({ParticleBurst{0, MinMaxCurve(8.0f)}});
        m_emitter->SetMaxParticles(100);
        m_group->m_AllEffectObjects = {emitter};
        const float ends[] = {2, 5, 10};
        const float multipliers[] = {1, 0.5f, 0.25f};
        // The field of view is read once, so a later change of it does not move the level limits.
        const float scale = 2 * Elvora::ParticleLODGroup::CalculateFOVHalfAngle(m_main->FieldOfView());
        for (int i = 0; i < 3; ++i) {
            auto level = std::make_shared<Elvora::EffectLODData>();
            // The limit is the square of distance times scale. If the scale were 1, the ends 2, 5
            // and 10 would give 4, 25 and 100. The levels are added from near to far.
            level->m_LODDistance = ends[i] * ends[i] * scale * scale;
            auto item = std::make_shared<Elvora::EffectLODItemData>(true);
            item->m_RefTransform = emitter;
            item->m_RefParticleSystem = m_emitter;
            item->m_DefaultRateOverTime = MinMaxCurve(40.0f);
            item->m_DefaultMaxParticle = 100;
            item->m_DefaultPulseCounts = std::make_shared<Elvora::PulseCounts>(Elvora::PulseCounts{MinMaxCurve(8.0f)});
            // Applied to the default rate of 40, the three factors stand for 40, 20 and 10
            // particles a second.
            item->m_RateOverTimeMultiplier = multipliers[i];
            level->m_EffectLODItemDataList.push_back(item);
            m_group->m_LODDataList.push_back(level);
        }
        m_group->SetSelfDisableLod(false);
        m_group->SetMainPlayer(false);
        // The starting level is remembered, so Frame reports changes and not the first level
        // itself.
        m_level = m_group->CurLodLevel();
    }

    // Lists the passes in the order the context holds them, limited to one camera, which is
    // matched by pointer. A camera without passes gives "0 passes ()".
    std::string PassList(const ScriptableRenderContext& context, const std::shared_ptr<Camera>& camera) const {
        int n = 0;
        std::string names;
        for (const auto& run : context.PassesRun()) {
            if (run.camera != camera)
                continue;
            names += (n++ ? "," : "") + NameOf(run.pass);
        }
        return std::to_string(n) + " passes (" + names + ")";
    }

    // The order of steps matters. The camera moves and the feature is switched before rendering,
    // so the frame that makes the switch already shows its effect.
    void Frame() {
        ++m_frames;
        const double progress = m_seconds > 0 ? (Time::TimeSinceStart() - m_startTime) / m_seconds : 1;
        // Progress is clamped, so the camera stops at 12 units if the run lasts longer than
        // planned. Half way through it stands at 6.
        const float z = static_cast<float>(std::clamp(progress, 0.0, 1.0)) * kPathLength;
        if (auto t = m_main->GetTransform())
            t->SetPosition({0, 0, z});
        if (!m_switched && progress >= 0.5) {
            // The feature is found by name, and the line printed below reads the state back from
            // the manager instead of assuming that the call worked.
            Elvora::RenderFeatureMgr::GetInstance().SetRenderFeatureEnable(kSwitched, false);
            m_switched = true;
            m_switchFrame = m_frames;
            PrintLine("render: switched " + std::string(kSwitched) + " off at frame " + std::to_string(m_frames) +
                      " (enabled " +
                      (Elvora::RenderFeatureMgr::GetInstance().GetRenderFeatureEnable(kSwitched) ? "true" : "false") +
                      ")");
        }
        // A new context for each frame, so its pass and command lists cover this frame alone.
        ScriptableRenderContext context;
        m_renderer->Render(context, {m_main, m_reflection});
        if (!context.PassesRun().empty())
            ++m_recordedFrames;
        // Looks for the pass in the executed command lists, not in the list of passes run, because
        // a pass can run without leaving commands. It does not tell the two cameras apart.
        const bool terrainRecorded =
            std::any_of(context.Executed().begin(), context.Executed().end(),
                        [](const auto& list) { return list.name == Elvora::TerrainBlendingPass::m_ProfilerTag; });
        if (m_frames == 1)
            PrintLine("render: frame 1 main camera " + PassList(context, m_main) + ", reflection camera " +
                      PassList(context, m_reflection) + (terrainRecorded ? ", Terrain Blending Pass recorded" : ""));
        // True in the very frame of the switch, since m_switchFrame was set above. With a run
        // length of 0 or less that is frame 1, and both lines are printed.
        if (m_switched && m_frames == m_switchFrame)
            PrintLine("render: after the switch main camera " + PassList(context, m_main) +
                      (terrainRecorded ? ", Terrain Blending Pass recorded" : ", no Terrain Blending Pass recorded"));
        // One line for each change seen. A level passed over between two frames is not reported,
        // which can happen in a very short run.
        if (m_group->CurLodLevel() != m_level) {
            m_level = m_group->CurLodLevel();
            PrintLine("render: particle level " + std::to_string(m_level) + " at camera distance " + Fixed(z) +
                      ", rate " + Fixed(m_emitter->emission().rateOverTime.constant) + ", max particles " +
                      std::to_string(m_emitter->maxParticles()));
        }
    }

    void Quit() {
        // The id is -1 before registration and again after removal, so the totals are printed once
        // at most.
        if (m_systemId < 0)
            return;
        PlayerLoop::RemoveSystem(m_systemId);
        m_systemId = -1;
        PrintLine("render: " + std::to_string(m_frames) + " frames rendered through ScriptableRenderer::Render, " +
                  std::to_string(m_recordedFrames) + " recorded");
    }

    double m_seconds = 0;
    double m_startTime = 0;
    std::shared_ptr<ScriptableRenderer> m_renderer;
    std::shared_ptr<Camera> m_main, m_reflection;
    std::shared_ptr<Elvora::ParticleLODGroup> m_group;
    std::shared_ptr<ParticleSystem> m_emitter;
    int m_level = 0;
    bool m_switched = false;
    // m_recordedFrames counts frames in which at least one pass ran for either camera, so it can
    // be lower than m_frames but not higher.
    long m_frames = 0, m_switchFrame = 0, m_recordedFrames = 0;
    int m_systemId = -1;
};

} // namespace

// The length sets the pace of the camera path and the time of the switch, and a shorter run moves
// the camera faster over the same 12 units.
void StartRenderSample(double seconds) {
    StartOnce<Sample>(seconds);
}

} // namespace Vorex::Client
