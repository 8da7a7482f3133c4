// bench/ShadowPipelineBench.cpp
//
// The shadow cache on the recording pipeline, stepped frame by frame (engine step, then the main camera rendered
// through a renderer carrying the cache's feature):
//   - caster draws: the draw commands the cache records over a 10,000-frame walk (player walking, sun turning a
//     day) against a naive feature on the same recording that redraws every enabled cascade each frame; both
//     frames also timed in pairs;
//   - per-frame CPU: the same frames with the cache started against the cache off (the limit: the frame's own
//     work), and the allocations the cache adds to 1,000 steady frames (with it on, less the same frames with it
//     off; goal: none). The contexts keep no copies of the lists they run, as a device's would not.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Light.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/Shader.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/RenderResources.h"
#include "shadow-cache/ShadowCacheFeature.h"
#include "shadow-cache/ShadowCacheShell.h"
#include "shadow-cache/ShadowObject.h"

using Vorex::Bench::Pairs;
using namespace Platform;

namespace {

constexpr int kCascades = 6;

// Redraws every enabled cascade each frame into the static map, with the cache's own matrices and spheres.
class NaiveCasterPass : public ScriptableRenderPass {
public:
    NaiveCasterPass() { renderPassEvent = static_cast<RenderPassEvent>(49); }
    void Execute(ScriptableRenderContext& context, RenderingData& data) override {
        auto cmd = CommandBufferPool::Get("Naive Shadow Casters");
        auto& objects = ShadowCache::ShadowObjectManager::Instance();
        const int size = ShadowCache::ConfigDataManager::Instance().RTSize();
        for (int i = 0; i < kCascades; ++i) {
            cmd->SetRenderTarget(RenderTargetIdentifier(ShadowCache::RTManager::Instance().GetStaticShadowRT()));
            cmd->SetViewport({static_cast<float>(size * (i % 3)), static_cast<float>(size * (i / 3)),
                              static_cast<float>(size), static_cast<float>(size)});
            cmd->ClearRenderTarget(ClearFlag::All, Color{0, 0, 0, 1}, 1);
            cmd->SetGlobalMatrix(ShadowCache::ShaderID::_Matrix_VP, objects.GetShadowCasterPassMatrixVP(i));
            const auto* object = objects.GetShadowObject(i);
            const Vector3 c = object ? object->Center() : Vector3{};
            cmd->DrawShadows(data.mainLightIndex, {c.x, c.y, c.z, object ? object->Radius() : 0});
        }
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
};

class NaiveFeature : public ScriptableRendererFeature {
public:
    void Create() override { m_pass = std::make_shared<NaiveCasterPass>(); }
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) override {
        if (data.mainLightIndex >= 0 && !data.cameraData.isOverlay)
            renderer.EnqueuePass(m_pass);
    }

private:
    std::shared_ptr<NaiveCasterPass> m_pass;
};

struct Walk {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::shared_ptr<Camera> camera;
    std::vector<std::shared_ptr<Camera>> cameras; // the frame's camera list, made once
    std::shared_ptr<Light> sun;
    std::shared_ptr<SceneObject> player;
    std::shared_ptr<ShadowCache::ConfigData> asset = std::make_shared<ShadowCache::ConfigData>();
    ScriptableRenderer cached, naive;
    long frame = 0;

    Walk() {
        Shader::Register(ShadowCache::ConfigData::kBlitToCornerShaderName);
        auto& lighting = PipelineShadows::Lighting();
        lighting.mainLightIndex = 0;
        lighting.visibleLightCount = 1;
        lighting.shadowCasterBounds = {true};
        auto cameraObject = SceneObject::Create("main camera");
        cameraObject->SetTag(Camera::kMainCameraTag);
        camera = cameraObject->AddComponent<Camera>();
        cameras = {camera};
        auto sunObject = SceneObject::Create("sun");
        sunObject->GetTransform()->SetLocalEulerAngles({50, 0, 0});
        sun = sunObject->AddComponent<Light>();
        player = SceneObject::Create("player");
        asset->RT_Size = ShadowCache::ERTSize::_1024;
        asset->CascadeType = ShadowCache::ECascadeType::_6Cascade;
        asset->DynamicCascadeNum = 1;
        asset->staticLayermask = 0x1;
        asset->dynamicLayermask = 0x2;
        asset->SimulateSunMove = true;
        asset->SunMoveDuration = 10000.0f / 30;                   // one day over the walk
        const float radii[kCascades] = {8, 16, 32, 64, 100, 160}; // as the sample settings have them
        for (int i = 0; i < kCascades; ++i) {
            asset->GetShadowInfo(i)->radius = radii[i];
            asset->GetShadowInfo(i)->interval = 1;
        }
        asset->shaders = std::make_shared<std::vector<std::string>>(
            std::vector<std::string>{ShadowCache::ConfigData::kBlitToCornerShaderName});
        cached.AddRendererFeature(std::make_shared<ShadowCache::ShadowCacheFeature>());
        naive.AddRendererFeature(std::make_shared<NaiveFeature>());
    }
    void Start() {
        auto& shell = ShadowCache::ShadowCacheShell::Instance();
        shell.InitConfigData(asset);
        shell.InitDirectionalLight(sun);
        shell.InitTarget(player);
        shell.StartShadowCache();
        Vorex::Bench::Check(shell.IsInited(), "the cache started");
    }
    static void Finish() { ShadowCache::ShadowCacheShell::Instance().FinishShadowCache(false); }

    // One frame of the walk at 30 frames a second: the player strolls at 4 units a second, standing every third
    // 10-second stretch.
    void Step(ScriptableRenderer& renderer, ScriptableRenderContext& context) {
        ++frame;
        if ((frame / 300) % 3 != 2) {
            const float t = static_cast<float>(frame) / 30;
            player->GetTransform()->SetPosition({4 * t, 0, 40 * std::sin(0.01f * t)});
        }
        ShadowCache::ShadowCacheShell::Instance().UpdatePlayerPos(player->GetTransform()->GetPosition());
        engine->Step(1.0f / 30);
        context.Clear();                // one context frame after frame, as a device's
        context.SetKeepExecuted(false); // as a device would: the lists run, no copies are kept
        renderer.Render(context, cameras);
    }
};

long DrawsIn(const ScriptableRenderContext& context) {
    return context.CommandCount(RenderCommandKind::DrawShadows);
}

void CasterDraws(Walk& scene, int rounds) {
    constexpr int kFrames = 10000;
    const int chunk = kFrames / rounds;
    ScriptableRenderContext context;
    long ours = 0, naive = 0;
    Pairs p;
    scene.Start();
    for (int r = 0; r < rounds; ++r) {
        p.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < chunk; ++i) {
                scene.Step(scene.cached, context);
                ours += DrawsIn(context);
            }
        }));
        // The naive feature redraws on the same recording; the cache keeps deciding (its generator runs in the
        // engine step), its passes not scheduled.
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < chunk; ++i) {
                scene.Step(scene.naive, context);
                naive += DrawsIn(context);
            }
        }));
    }
    Walk::Finish();
    const int frames = chunk * rounds;
    Vorex::Bench::Check(naive == static_cast<long>(kCascades) * frames,
                        "the naive feature drew every cascade every frame");
    Vorex::Bench::Check(ours > frames && ours < naive,
                        "the cache drew its dynamic cascade each frame and far fewer in all");
    p.Print("frames of the 10000-frame walk, " + std::to_string(chunk) + " per round", "cached casters",
            "naive redraw");
    std::printf("  caster draws per frame: cache %.3f, naive %.3f; ours / naive %.3f (goal: at or below 1: %s)\n",
                static_cast<double>(ours) / frames, static_cast<double>(naive) / frames,
                static_cast<double>(ours) / static_cast<double>(naive), ours <= naive ? "met" : "NOT met");
    std::printf("  (the frame times above are shown for the record; the row's figure is the draws)\n");
}

void PerFrameCost(Walk& scene, int rounds) {
    constexpr int kFrames = 500;
    ScriptableRenderContext context;
    Pairs p;
    long allocations = 0;
    long operationsOn = 0, operationsOff = 0;
    for (int r = 0; r < rounds; ++r) {
        scene.Start();
        for (int i = 0; i < 60; ++i) // settle: the first frames build every cascade
            scene.Step(scene.cached, context);
        p.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i)
                scene.Step(scene.cached, context);
        }));
        operationsOn += context.CommandTotal();
        if (r == 0)
            allocations = Vorex::Bench::AllocationsOf([&] {
                for (int i = 0; i < 1000; ++i)
                    scene.Step(scene.cached, context);
            });
        Walk::Finish();
        for (int i = 0; i < 60; ++i)
            scene.Step(scene.cached, context);
        if (r == 0)
            allocations -= Vorex::Bench::AllocationsOf([&] {
                for (int i = 0; i < 1000; ++i)
                    scene.Step(scene.cached, context);
            });
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kFrames; ++i)
                scene.Step(scene.cached, context);
        }));
        operationsOff += context.CommandTotal();
    }
    std::printf("recorded operations in a round's last frame, mean: cache on %.1f, off %.1f\n",
                static_cast<double>(operationsOn) / rounds, static_cast<double>(operationsOff) / rounds);
    p.Print(std::to_string(kFrames) + " frames (engine step and main camera render)", "cache on", "cache off");
    std::printf("  allocations the cache adds to 1000 steady frames: %ld (goal: none: %s)\n", allocations,
                allocations == 0 ? "met" : "NOT met");
    Vorex::Bench::PrintTimeGoal(p, 1.5, "within 1.5x of the frame without the cache");
}

} // namespace

int main() {
    const int rounds = Vorex::Bench::PairCount(20);
    Walk scene;
    CasterDraws(scene, rounds);
    PerFrameCost(scene, rounds);
    return Vorex::Bench::CheckFailures() ? 1 : 0;
}
