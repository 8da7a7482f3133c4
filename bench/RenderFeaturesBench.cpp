// bench/RenderFeaturesBench.cpp
//
// The engine layer's render features and particle levels:
//   - particle group tick: one frame of the round-robin tick over 1,000 registered groups (10 evaluated), against
//     a plain loop computing the same perspective distance and level search over the same 10 groups; and the
//     allocations of 1,000 steady frames (goal: none);
//   - pass set-up: one camera's frame with every feature active through ScriptableRenderer::Render, against an
//     empty frame of the recording pipeline, with the operations the features record per camera.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "engine/particles/ParticleLODGroup.h"
#include "engine/render-features/DepthPrePassFeatures.h"
#include "engine/render-features/FXAAFeature.h"
#include "engine/render-features/OutlineFeatures.h"
#include "engine/render-features/TerrainBlendingFeature.h"
#include "platform/engine/Engine.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace {

using namespace Platform;
using namespace Elvora;
using Vorex::Bench::Pairs;

// Runs two independent timings in one process and prints each as a ratio against a peer. Both
// build their own engine and scene, then alternate a sample of the real code with a sample of the
// peer, so drift in machine speed falls on the two sides alike. Once timing is over they replay
// steady frames under the allocation counter, when buffers that grow on first use have already
// grown. Results go to standard output as text; a missed goal or a disagreement in levels does not
// change the exit code.
constexpr int kGroups = 1000;
constexpr int kFrames = 2000;

// Times the shared tick against a hand-written loop that must stay equivalent to it: same
// positions, same level bounds, same number of groups a frame. A change to the scene built here
// has to be repeated in the peer's arrays.
void ParticleTick() {
    Engine engine;
    auto camObject = SceneObject::Create("camera");
    camObject->SetTag(Camera::kMainCameraTag);
    auto camera = camObject->AddComponent<Camera>();
    std::vector<std::shared_ptr<ParticleLODGroup>> groups;
    for (int i = 0; i < kGroups; ++i) {
        auto object = SceneObject::Create("effect");
        // Lays the groups out on a grid 37 wide, so distances to the camera differ. Group 40, for
        // example, stands at x 3, z 1.
        object->GetTransform()->SetPosition({static_cast<float>(i % 37), 0, static_cast<float>(i / 37)});
        auto g = object->AddComponent<ParticleLODGroup>();
        // The distances must ascend, because the peer's search takes the first bound that is not
        // exceeded.
        for (float d : {100.0f, 400.0f, 1600.0f}) {
            auto level = std::make_shared<EffectLODData>();
            level->m_LODDistance = d;
            g->m_LODDataList.push_back(level);
        }
        g->SetSelfDisableLod(false);
        // Even groups belong to the main player and odd ones do not. The check after each round
        // depends on this split.
        g->SetMainPlayer(i % 2 == 0);
        groups.push_back(g);
    }
    auto tick = ParticleLODGroupTick::Instance();
    // At ten groups a frame, 200 ticks visit the 1,000 groups twice, so first-visit work is done
    // before timing starts.
    for (int warm = 0; warm < 200; ++warm)
        tick->Tick();

    // The peer: the same metric and level search over the same groups, ten a frame, from plain arrays.
    std::vector<Vector3> positions;
    std::vector<std::vector<float>> ends;
    for (auto& g : groups) {
        positions.push_back(g->GetTransform()->GetPosition());
        // The same three bounds as the levels given to the groups above; the two lists must change
        // together.
        ends.push_back({100, 400, 1600});
    }
    std::vector<int> levels(groups.size(), 0);
    std::size_t next = 0;
    auto peerFrame = [&] {
        const Vector3 cam = camera->GetTransform()->GetPosition();
        const float fov = camera->FieldOfView();
        const float bias = QualitySettings::lodBias();
        // The cursor lives outside the lambda, so a frame resumes where the last one stopped and
        // wraps at the end. A sample makes 20,000 visits, which is 20 full laps, so the cursor is
        // back at group 0 when the sample ends.
        for (int k = 0; k < ParticleLODGroupTick::UPDATE_COUNT; ++k, next = (next + 1) % positions.size()) {
            const float d = ParticleLODGroup::CalculatePerspectiveDistance(positions[next], cam, fov, bias);
            // Stays -1 when the distance is beyond the last bound. A distance equal to a bound
            // still belongs to that level, so 400 gives level 1.
            int level = -1;
            for (std::size_t i = 0; i < ends[next].size(); ++i)
                if (d <= ends[next][i]) {
                    level = static_cast<int>(i);
                    break;
                }
            levels[next] = level;
        }
    };

    Pairs result;
    const int rounds = Vorex::Bench::PairCount(21);
    long long checkOurs = 0, checkPeer = 0;
    for (int round = 0; round < rounds; ++round) {
        // Move the camera so levels change between rounds for both sides alike.
        camObject->GetTransform()->SetPosition({0, 0, static_cast<float>(round % 5) * 10});
        result.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int f = 0; f < kFrames; ++f)
                tick->Tick();
        }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int f = 0; f < kFrames; ++f)
                peerFrame();
        }));
        // Compared outside the timed spans. A sample visits each group 20 times after the camera
        // move, so no level is left over from the previous position.
        for (std::size_t i = 0; i < groups.size(); ++i) {
            checkOurs += groups[i]->CurLodLevel() + 1;
            // The plain search knows nothing of the main player, so the rule is applied here: an
            // odd group at level 0 counts as level 1. Adding 1 makes a group beyond all bounds
            // contribute 0 instead of lowering the sum. An odd group at level 0 therefore adds 2,
            // an even one adds 1.
            checkPeer += (levels[i] == 0 && i % 2 ? 1 : levels[i]) + 1;
        }
    }
    result.Print("particle group tick, " + std::to_string(kGroups) + " groups, " + std::to_string(kFrames) +
                     " frames a sample",
                 "ParticleLODGroupTick", "plain distance loop", Pairs::Figure::Time, kFrames / 1000.0, "k frames");
    std::printf("  levels agree: %s (sum %lld / %lld)\n", checkOurs == checkPeer ? "yes" : "NO", checkOurs, checkPeer);
    std::printf("  goal: time ratio within 1.5 (the peer is the limit)\n");
    // The camera has stayed where the last round put it, so these ten laps repeat levels that are
    // already settled.
    const long allocations = Vorex::Bench::AllocationsOf([&] {
        for (int f = 0; f < 1000; ++f)
            tick->Tick();
    });
    std::printf("particle group tick steady frames: %ld allocations over 1000 frames (goal: 0)\n", allocations);
    groups.clear();
}

// Builds a shader whose two passes leave their target untouched. The features get a shader to work
// with, while the time measured stays that of setting up passes and not of computing pixels.
std::shared_ptr<Shader> KeepShader(const char* name) {
    auto keep = [](const Texture2D&, Texture2D&, const Material&) {};
    return std::make_shared<Shader>(name, std::vector<ShaderPass>{keep, keep});
}

// Renders one camera through a renderer holding all the features and through one holding none. The
// difference between them is what the features add to a frame.
void PassSetup() {
    Engine engine;
    auto object = SceneObject::Create("camera");
    object->SetTag(Camera::kMainCameraTag);
    auto camera = object->AddComponent<Camera>();
    // A small target of 64 by 36 keeps work that grows with the pixel count low on both sides.
    camera->SetTargetTexture(std::make_shared<RenderTexture>(64, 36, 24, RenderTextureFormat::Default));
    ScriptableRenderer full;
    full.AddRendererFeature(std::make_shared<TerrainBlendingFeature>());
    full.AddRendererFeature(std::make_shared<DepthPrePassRenderFeature>());
    full.AddRendererFeature(std::make_shared<TransparentDepth>());
    auto fxaa = std::make_shared<FXAAFeature>();
    fxaa->m_shaderOp = KeepShader("fxaa");
    fxaa->m_shaderLegacy = KeepShader("fxaa legacy");
    full.AddRendererFeature(fxaa);
    auto outline = std::make_shared<OutlineBlurFeature>();
    outline->BlurSettings.dualKawaseBlurShader = KeepShader("blur");
    outline->blitSettings.BlitShader = KeepShader("blit");
    full.AddRendererFeature(outline);
    auto depthOutline = std::make_shared<DepthOutlineFeature>();
    depthOutline->DepthOutlineShader = KeepShader("outline");
    full.AddRendererFeature(depthOutline);
    auto peeling = std::make_shared<DepthPeelingPassFeature>();
    peeling->Settings.BlitShader = KeepShader("peel");
    full.AddRendererFeature(peeling);
    ScriptableRenderer empty;

    constexpr int kFramesPerSample = 200;
    // Operations one camera's frame records, from the context's counts.
    const auto recorded = [&](ScriptableRenderer& renderer) {
        // A fresh context for each count, so the total covers exactly one frame of one renderer.
        ScriptableRenderContext context;
        context.SetKeepExecuted(false);
        renderer.Render(context, {camera});
        return static_cast<std::size_t>(context.CommandTotal());
    };
    const std::size_t ops = recorded(full);
    const std::size_t emptyOps = recorded(empty);
    // The timed and steady frames run on one context that keeps no copies of the lists it runs, as a device's
    // would not (the copies are for tests to read back).
    const std::vector<std::shared_ptr<Camera>> cameras{camera};
    ScriptableRenderContext context;
    context.SetKeepExecuted(false);
    auto frame = [&](ScriptableRenderer& renderer) {
        // The context is reused between frames, so it is cleared first; otherwise one frame would
        // start on top of what the last one left.
        context.Clear();
        renderer.Render(context, cameras);
    };
    Pairs result;
    const int rounds = Vorex::Bench::PairCount(21);
    for (int round = 0; round < rounds; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] {
            for (int f = 0; f < kFramesPerSample; ++f)
                frame(full);
        }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int f = 0; f < kFramesPerSample; ++f)
                frame(empty);
        }));
    }
    const auto ours = result.Ours();
    // The median is in seconds for a sample of 200 frames. With 50 operations a frame and a median
    // of 0.002 s, that is 10,000 operations in 2 ms, or 5,000 per ms.
    std::printf("pass set-up: %zu recorded operations per camera frame (empty frame: %zu), %.3g operations per ms\n",
                ops, emptyOps, ops * kFramesPerSample / (ours.median * 1e3));
    result.Print("pass set-up, one camera, every feature active, " + std::to_string(kFramesPerSample) +
                     " frames a sample",
                 "all features", "empty frame", Pairs::Figure::Time, kFramesPerSample / 1000.0, "k frames");
    std::printf("  goal: time ratio within 1.5 of the empty frame (the peer is the limit)\n");
    // Uses the same context and camera list as the timed frames, so building those is not counted.
    const long allocations = Vorex::Bench::AllocationsOf([&] {
        for (int f = 0; f < 100; ++f)
            frame(full);
    });
    std::printf("pass set-up steady frames: %ld allocations over 100 frames (goal: 0)\n", allocations);
}

} // namespace

// Both rows, or the one named ("tick" or "setup") for profiling.
int main(int argc, char** argv) {
    // Without an argument both rows run. A word other than the two names runs neither, prints
    // nothing and still returns 0.
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "tick")
        ParticleTick();
    if (only.empty() || only == "setup")
        PassSetup();
    return 0;
}
