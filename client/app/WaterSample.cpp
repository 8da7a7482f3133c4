/*
 * Builds a small water scene and a renderer of its own, then drives that renderer by hand once per
 * frame and prints what came of it. Sample::Start reads both settings texts before it creates
 * anything, so a failed start leaves no objects behind. It then makes the renderer and cameras,
 * then the scene, and registers Frame last. Frame renders both cameras and adds the passes run to
 * a running total, and Report sets that total beside the crate's height and the wave height. Quit
 * stops the frames before it prints the final line.
 */
#include "client/app/WaterSample.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "client/app/StartOnce.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/PipelineAsset.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/storage/Resources.h"
#include "water/runtime/BuoyantObject.h"
#include "water/runtime/PlanarReflections.h"
#include "water/runtime/RippleHeightFeature.h"
#include "water/runtime/UnderWaterFeature.h"
#include "water/runtime/Water.h"
#include "water/runtime/WaterRendererFeature.h"
#include "water/shared/GerstnerWavesJobs.h"
#include "water/shared/RippleTrigger.h"

namespace Vorex::Client {
namespace {

using namespace Platform;
using namespace WaterSystem;

constexpr const char* kSystemName = "WaterSample";
constexpr const char* kSettings = "Setting/WaterSample";
constexpr const char* kUnderWater = "Setting/UnderWaterSample";

// Makes a shader whose passes return without touching either texture. The features get a material
// with the number of passes asked for, and no image content is computed.
std::shared_ptr<Shader> KeepShader(const std::string& name, int passes) {
    auto keep = [](const Texture2D&, Texture2D&, const Material&) {};
    return std::make_shared<Shader>(name, std::vector<ShaderPass>(static_cast<std::size_t>(passes), keep));
}

std::string Fixed(float value) {
    char text[32];
    // The size bound cuts a very large value to 31 characters instead of overrunning the buffer,
    // and the text is terminated either way.
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// Totals over the whole run, not per frame: Add is called once for each rendered context and
// nothing sets the numbers back.
struct Counts {
    long water = 0, copyDepth = 0, underWater = 0, waterLine = 0, rippleHeight = 0;
    void Add(const ScriptableRenderContext& context) {
        for (const auto& run : context.PassesRun()) {
            // The cast yields null for a pass of another type, so each comparison adds 1 or 0, and
            // passes of unrelated kinds leave all five totals alone.
            water += std::dynamic_pointer_cast<WaterPass>(run.pass) != nullptr;
            copyDepth += std::dynamic_pointer_cast<WaterCopyDepthPass>(run.pass) != nullptr;
            underWater += std::dynamic_pointer_cast<UnderWaterPass>(run.pass) != nullptr;
            waterLine += std::dynamic_pointer_cast<WaterLinePass>(run.pass) != nullptr;
            rippleHeight += std::dynamic_pointer_cast<RippleHeightFeature::RippleHeightPass>(run.pass) != nullptr;
        }
    }
    std::string Text() const {
        return "water " + std::to_string(water) + ", copy depth " + std::to_string(copyDepth) + ", underwater " +
               std::to_string(underWater) + ", water line " + std::to_string(waterLine) + ", ripple height " +
               std::to_string(rippleHeight);
    }
};

// The frame system and the quit handler both capture this, so the object has to outlive them.
class Sample {
public:
    bool Start() {
        const auto settingsText = Resources::LoadText(kSettings);
        const auto underText = Resources::LoadText(kUnderWater);
        if (!settingsText || !underText) {
            Log::Error("water sample: the built-in resources " + std::string(kSettings) + " and " + kUnderWater +
                       " are missing");
            return false;
        }
        auto settings = Data::ReadWaterSettings(*settingsText, kSettings);
        auto under = ReadUnderWaterConfigure(*underText, kUnderWater);
        if (!settings || !under)
            return false; // the reader logged what is wrong
        MakeRenderer(std::make_shared<UnderWaterConfigure>(std::move(*under)));
        MakeScene(std::make_shared<Data::WaterSettingsData>(std::move(*settings)));
        // Registered last because Frame uses the renderer, both cameras, the crate and the probe
        // id without checking them for null.
        m_systemId = PlayerLoop::InsertSystem(PlayerLoopPhase::PostLateUpdate, kSystemName, [this] { Frame(); });
        Engine::quitting.Add([this] { Quit(); });
        return true;
    }

private:
    void MakeRenderer(std::shared_ptr<UnderWaterConfigure> under) {
        m_renderer = std::make_shared<ScriptableRenderer>();
        m_renderer->copyDepthShader = KeepShader("Sample/CopyDepth", 1);
        // Renderer 1 of the pipeline is the one the mirror camera of the planar reflection draws with; the water
        // feature takes its copy-depth material from the default renderer's data, which the sample gives a shader.
        if (auto pipeline = ScriptablePipelineAsset::CurrentScriptablePipeline()) {
            auto& renderers = pipeline->renderers;
            // A copy-depth shader that the default renderer already has is kept; only a missing
            // one is filled in.
            if (!renderers.empty() && renderers.front() && !renderers.front()->copyDepthShader)
                renderers.front()->copyDepthShader = m_renderer->copyDepthShader;
            // The renderer goes in at index 1, so a list of A and B becomes A, sample, B, and B
            // moves up to index 2. An empty list has no position 1, so there it goes in first.
            renderers.insert(renderers.begin() + (renderers.empty() ? 0 : 1), m_renderer);
        } else {
            // Without a pipeline, the sample's renderer is the new one's only entry and therefore
            // also its default, and it already has the copy-depth shader set above.
            pipeline = std::make_shared<ScriptablePipelineAsset>("WaterSamplePipeline");
            pipeline->renderers.push_back(m_renderer);
            RenderPipelineSettings::SetDefaultPipeline(pipeline);
        }
        auto water = std::make_shared<WaterRendererFeature>();
        water->needCopyDepth = true;
        // WaterLayer is a layer number and the mask wants a bit: layer 4, for example, would give
        // 16.
        water->layerMask = 1 << Water::WaterLayer;
        // The material has to be set before the configuration is moved into the feature below,
        // since the pointer is null after that.
        under->material = std::make_shared<Material>(KeepShader("Sample/UnderWater", 2));
        auto underWater = std::make_shared<UnderWaterFeature>();
        underWater->underWaterConfigure = std::move(under);
        auto ripple = std::make_shared<RippleHeightFeature>();
        for (const std::shared_ptr<ScriptableRendererFeature>& f :
             std::vector<std::shared_ptr<ScriptableRendererFeature>>{water, underWater, ripple})
            m_renderer->AddRendererFeature(f);
        ripple->setting->waveShader = KeepShader("Sample/RippleWave", 1);
        RippleHeightFeature::SetFeatureEnable(true);

        m_main = Camera::Main();
        // An existing main camera is used as it is, with its own target; only a camera made here
        // gets the small 64 by 36 one.
        if (!m_main) {
            auto object = SceneObject::Create("water sample main camera");
            object->SetTag(Camera::kMainCameraTag);
            m_main = object->AddComponent<Camera>();
            m_main->SetTargetTexture(std::make_shared<RenderTexture>(64, 36, 24, RenderTextureFormat::Default));
        }
        // The main camera looks along the horizon, which a planar reflection skips; a second game camera looks
        // down at the water and is reflected.
        auto view = SceneObject::Create("water sample camera");
        // From height 6, a pitch of 25 degrees meets height 0 about 12.9 units ahead (6 / tan
        // 25°), near z 0.9, so the view falls on the water close to the crate.
        view->GetTransform()->SetPosition({0, 6, -12});
        view->GetTransform()->SetLocalEulerAngles({25, 0, 0});
        m_view = view->AddComponent<Camera>();
        m_view->SetTargetTexture(std::make_shared<RenderTexture>(64, 36, 24, RenderTextureFormat::Default));
    }

    void MakeScene(std::shared_ptr<Data::WaterSettingsData> settings) {
        auto surface = SceneObject::Create("water sample surface");
        // The object stays inactive while the component receives its settings and material, so
        // whatever runs on activation finds both in place.
        surface->SetActive(false);
        m_water = surface->AddComponent<Water>();
        m_water->settingsData = std::move(settings);
        m_water->waterMaterial = std::make_shared<Material>("Elvora/Water", "water sample");
        surface->SetActive(true);

        auto crate = SceneObject::Create("water sample crate");
        // The crate starts half a unit below height 0, so its height in the first lines shows it
        // settling rather than resting.
        crate->GetTransform()->SetPosition({2, -0.5f, 3});
        crate->AddComponent<BoxCollider>();
        auto body = crate->AddComponent<Rigidbody>();
        body->mass = 400;
        body->drag = 1;
        m_crate = crate->AddComponent<BuoyantObject>();
        m_crate->_buoyancyType = BuoyancyType::PhysicalVoxel;
        crate->AddComponent<RippleTrigger>()->radius = 1;
        // One simple-set point follows the crate: the wave height at its spot.
        m_probeId = SceneObject::Create("water sample probe")->GetInstanceID();
    }

    // Hands in the crate's x and z at height 0, so a crate at (2, -0.5, 3) asks for (2, 0, 3),
    // then reads the surface back under the same key. The point therefore moves only when a line
    // is printed, not each frame. The surface starts at zero, so a read that writes nothing shows
    // as 0.000.
    float WaveHeightAtCrate() {
        const auto p = m_crate->GetTransform()->GetPosition();
        const Vector3 point{p.x, 0, p.z};
        GerstnerWavesJobs::UpdateSamplePoints(std::span(&point, 1), m_probeId, true);
        Vector3 surface{}, normal{0, 1, 0};
        GerstnerWavesJobs::GetSimpleData(m_probeId, std::span(&surface, 1), std::span(&normal, 1));
        return surface.y;
    }

    void Frame() {
        ++m_frames;
        // A fresh context per frame keeps its list of passes to this frame; reusing one could
        // count earlier passes again.
        ScriptableRenderContext context;
        m_renderer->Render(context, {m_main, m_view});
        m_counts.Add(context);
        const int second = static_cast<int>(Time::TimeSinceStart());
        // Compares whole seconds: frames at 2.98, 3.01 and 3.04 s give one line, at 3.01. A long
        // frame from 3.9 to 6.1 s also gives one, for second 6, and the skipped seconds are not
        // made up.
        if (m_frames == 1 || second > m_lastSecond) {
            m_lastSecond = second;
            Report(m_frames == 1 ? "frame 1" : "second " + std::to_string(second));
        }
    }

    void Report(const std::string& when) {
        const auto mirror = PlanarReflections::MirrorCamera();
        // Without a mirror camera the last known count stays, so the line at quit still shows the
        // total if the camera has gone by then.
        m_mirrorRenders = mirror ? mirror->RenderCount() : m_mirrorRenders;
        PrintLine("water: " + when + ": " + std::to_string(GerstnerWavesJobs::CompletedFrames()) +
                  " wave jobs completed, crate at " + Fixed(m_crate->GetTransform()->GetPosition().y) +
                  " beside wave height " + Fixed(WaveHeightAtCrate()) + ", passes recorded: " + m_counts.Text() +
                  ", mirror renders " + std::to_string(m_mirrorRenders));
    }

    void Quit() {
        // The id is negative before registration and after the first Quit, so a repeated call does
        // nothing.
        if (m_systemId < 0)
            return;
        PlayerLoop::RemoveSystem(m_systemId);
        m_systemId = -1;
        Report("at quit after " + std::to_string(m_frames) + " frames");
        // Comes after the report, because the report hands in the sample point once more under
        // this id.
        GerstnerWavesJobs::Unregister(m_probeId);
    }

    std::shared_ptr<ScriptableRenderer> m_renderer;
    std::shared_ptr<Camera> m_main, m_view;
    std::shared_ptr<Water> m_water;
    std::shared_ptr<BuoyantObject> m_crate;
    Counts m_counts;
    int m_probeId = 0;
    int m_mirrorRenders = 0;
    long m_frames = 0;
    int m_lastSecond = 0;
    int m_systemId = -1;
};

} // namespace

void StartWaterSample() {
    StartOnce<Sample>();
}

} // namespace Vorex::Client
