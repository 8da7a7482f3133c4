// bench/EffectsBench.cpp
//
// The lighting effects of rendering/effects and the transparent shadow, per camera frame of the recording
// pipeline:
//   - six features: one 1920 x 1080 main camera with all six active, against the same camera's frame with them
//     switched off (the empty frame is the limit); and the allocations of steady frames (goal: none);
//   - fog per extra camera: the fog feature for two cameras against one;
//   - pooled targets: the frame temporaries of the fog's size taken from the pool and given back, 10,000 frames,
//     against making a fresh target every frame; with the pool's reuse ratio (textures made / targets taken).
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/Renderer.h"
#include "rendering/effects/DynamicWindFeature.h"
#include "rendering/effects/GTAORenderFeature.h"
#include "rendering/effects/HighDefinitionShadowFeature.h"
#include "rendering/effects/StarglintFeature.h"
#include "rendering/effects/VolumetricFogFeature.h"
#include "shadow-cache/TransparentShadowFeature.h"

namespace {

using namespace Platform;
using Vorex::Bench::Pairs;

std::shared_ptr<Shader> KeepShader(const char* name, int passes) {
    auto keep = [](const Texture2D&, Texture2D&, const Material&) {};
    return std::make_shared<Shader>(name, std::vector<ShaderPass>(static_cast<std::size_t>(passes), keep));
}

std::shared_ptr<Camera> MakeCamera(const char* name, bool main, int w, int h) {
    auto object = SceneObject::Create(name);
    if (main)
        object->SetTag(Camera::kMainCameraTag);
    auto camera = object->AddComponent<Camera>();
    camera->SetTargetTexture(std::make_shared<RenderTexture>(w, h, 24, RenderTextureFormat::Default));
    return camera;
}

std::shared_ptr<Elvora::VolumetricFogFeature> MakeFog() {
    auto fog = std::make_shared<Elvora::VolumetricFogFeature>();
    fog->settings.filterShader = KeepShader(Elvora::VolumetricFogFeature::kFilterShader, 1);
    fog->settings.composeShader = KeepShader(Elvora::VolumetricFogFeature::kComposeShader, 1);
    fog->settings.copyDepthShader = KeepShader(Elvora::VolumetricFogFeature::kCopyDepthShader, 1);
    return fog;
}

std::vector<std::shared_ptr<ScriptableRendererFeature>> SixFeatures() {
    auto gtao = std::make_shared<Elvota::GTAO::GTAORenderFeature>();
    gtao->settings().s = KeepShader("gtao", 5);
    gtao->settings().ScreenScale = 0.5f;
    auto hd = std::make_shared<Elvora::HighDefinitionShadowFeature>();
    auto wind = std::make_shared<Elvora::DynamicWindFeature>();
    wind->settings.mode = Elvora::DynamicWindMode::Both;
    for (auto* m : {&wind->settings.drawMotorMat, &wind->settings.advectMat, &wind->settings.grassCollisionMat,
                    &wind->settings.grassCollisionFadeMat, &wind->settings.grassCollisionMoveMat})
        *m = std::make_shared<Material>("wind");
    auto flares = std::make_shared<Elvora::StarglintFeature>();
    flares->occlusionShader = KeepShader("occlusion", 1);
    return {gtao, MakeFog(), hd, wind, std::make_shared<TransparentShadowFeature>(), flares};
}

void Scene() {
    auto sun = SceneObject::Create("sun");
    sun->AddComponent<Light>();
    sun->AddComponent<Elvora::HighDefinitionLight>();
    auto caster = SceneObject::Create("caster");
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-1, 0, -1}, {1, 2, 1}};
    caster->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    caster->AddComponent<MeshRenderer>();
    caster->AddComponent<Elvora::HighDefinitionShadow>();
    auto batch = SceneObject::Create("flares")->AddComponent<Elvora::StarglintBatch>();
    batch->flares = {{{0, 5, 40}, {0, 1, 0}, 1, false}, {{3, 5, 40}, {0, 1, 0}, 1, true}};
    batch->material = std::make_shared<Material>("flare");
    batch->SetUpMeshes();
    PipelineShadows::Lighting().mainLightIndex = 0;
}

// `frames` frames of `cameras` on one context, cleared each frame, that keeps no copies of the lists it runs, as a
// device's would not (the copies are for tests to read back); cleared again at the end, so it holds no camera.
void RenderFrames(ScriptableRenderer& renderer, const std::vector<std::shared_ptr<Camera>>& cameras, int frames) {
    static ScriptableRenderContext context;
    context.SetKeepExecuted(false);
    for (int f = 0; f < frames; ++f) {
        context.Clear();
        renderer.Render(context, cameras);
    }
    context.Clear();
}

// Ours and the peer, one run of each per round.
template <class Ours, class Peer> Pairs Alternate(Ours&& ours, Peer&& peer) {
    Pairs result;
    const int rounds = Vorex::Bench::PairCount(15);
    for (int round = 0; round < rounds; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] { ours(round); }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] { peer(round); }));
    }
    return result;
}

void SixFeaturesRow() {
    Engine engine;
    Scene();
    auto camera = MakeCamera("main", true, 1920, 1080);
    ScriptableRenderer on, off;
    // The switched-off set first: switching a feature off frees the process-wide targets its kind shares (the wind
    // fields), which the set that stays on makes again when it is created (else its wind pass finds no target and
    // only logs each frame).
    for (const auto& f : SixFeatures()) {
        off.AddRendererFeature(f);
        f->SetActive(false);
    }
    const auto features = SixFeatures();
    for (const auto& f : features)
        on.AddRendererFeature(f);
    constexpr int kFrames = 10;
    const std::vector<std::shared_ptr<Camera>> cameras{camera};
    ScriptableRenderContext first;
    on.Render(first, cameras);
    off.Render(first, cameras);
    first.Clear(); // its read-back copies would hold the materials' recorded values past the frame
    ScriptableRenderContext counted; // counts only: its lists are not kept
    counted.SetKeepExecuted(false);
    on.Render(counted, {camera});
    const auto operations = static_cast<std::size_t>(counted.CommandTotal());
    counted.Clear();
    off.Render(counted, {camera});
    const auto offOperations = static_cast<std::size_t>(counted.CommandTotal());
    counted.Clear();
    const Pairs result =
        Alternate([&](int) { RenderFrames(on, cameras, kFrames); }, [&](int) { RenderFrames(off, cameras, kFrames); });
    std::printf("six features: %zu recorded operations per 1920 x 1080 camera frame (with them off: %zu)\n", operations,
                offOperations);
    result.Print("six features, one 1920 x 1080 camera, " + std::to_string(kFrames) + " frames a sample", "features on",
                 "features off", Pairs::Figure::Time, kFrames, "frames");
    std::printf("  goal: time ratio within 1.5 of the frame with them off (the peer is the limit)\n");
    const long allocations = Vorex::Bench::AllocationsOf([&] { RenderFrames(on, cameras, 10); });
    std::printf("six features steady frames: %ld allocations over 10 frames (goal: 0)\n", allocations);
}

void FogCameraRow() {
    Engine engine;
    auto main = MakeCamera("main", true, 1920, 1080);
    auto second = MakeCamera("second", false, 1920, 1080);
    ScriptableRenderer renderer;
    renderer.AddRendererFeature(MakeFog());
    constexpr int kFrames = 10;
    const std::vector<std::shared_ptr<Camera>> both{main, second}, one{main};
    ScriptableRenderContext warm;
    renderer.Render(warm, both);
    const Pairs result = Alternate([&](int) { RenderFrames(renderer, both, kFrames); },
                                   [&](int) { RenderFrames(renderer, one, kFrames); });
    result.Print("fog per extra camera, 1920 x 1080, " + std::to_string(kFrames) + " frames a sample", "two cameras",
                 "one camera", Pairs::Figure::Time, kFrames, "frames");
    std::printf("  goal: time ratio at most 2 (an extra camera costs at most one camera's fog)\n");
}

void PoolRow() {
    Engine engine;
    constexpr int kFrames = 10000;
    // The fog target of a 320 x 180 camera at scale 0.6.
    constexpr int kW = 192, kH = 108;
    const int id = Shader::PropertyToID("bench pooled target");
    std::set<const RenderTexture*> made;
    long takes = 0;
    const Pairs result = Alternate(
        [&](int round) {
            CommandBuffer cmd("pool");
            for (int f = 0; f < kFrames; ++f) {
                cmd.GetTemporaryRT(id, {kW, kH, 0, RenderTextureFormat::ARGB32, 1}, FilterMode::Point);
                if (round == 0) {
                    made.insert(CommandBuffer::TemporaryTarget(id).get());
                    ++takes;
                }
                cmd.ReleaseTemporaryRT(id);
                cmd.Clear();
            }
        },
        [&](int) {
            for (int f = 0; f < kFrames; ++f) {
                auto fresh = std::make_shared<RenderTexture>(kW, kH, 0, RenderTextureFormat::ARGB32);
                benchmark::DoNotOptimize(fresh->GetRawTextureData().data());
            }
        });
    result.Print("pooled temporaries, 192 x 108, " + std::to_string(kFrames) + " frames a sample", "pool",
                 "fresh targets", Pairs::Figure::Time, kFrames, "frames");
    std::printf("  reuse: %zu textures made for %ld targets taken (ratio %.5f); goal: at or ahead of fresh targets\n",
                made.size(), takes, static_cast<double>(made.size()) / static_cast<double>(takes));
}

} // namespace

// Every row, or the one named ("six", "fog" or "pool") for profiling.
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "six")
        SixFeaturesRow();
    if (only.empty() || only == "fog")
        FogCameraRow();
    if (only.empty() || only == "pool")
        PoolRow();
    return 0;
}
