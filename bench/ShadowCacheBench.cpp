// The shadow cache's cascade decisions over a recorded walk against redrawing every enabled cascade each frame,
// and one cascade's light view-projection against GLM's lookAt and ortho.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "bench/CountingNew.h"
#include "bench/PairedRuns.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "shadow-cache/ConfigData.h"
#include "shadow-cache/EventManager.h"
#include "shadow-cache/FrustumInfoManager.h"
#include "shadow-cache/LightManager.h"
#include "shadow-cache/MatrixHelper.h"
#include "shadow-cache/Pool.h"
#include "shadow-cache/ShadowObject.h"

using Vorex::Bench::Pairs;
using namespace ShadowCache;

namespace {

// Listener for the ReadyToRender event. Both sides of the comparison are counted through this one
// hook, so the count must be zeroed before each side runs.
struct Counter {
    long regenerations = 0;
    void OnReadyToRender(int, int) { ++regenerations; }
};

// A walk of `frames` frames at 30 frames a second: the player strolls along a slow curve at 4 units a second,
// stops now and then, and the sun turns a full day over the walk.
struct Walk {
    // One entry per frame in both vectors, so the same index gives the player's position and the
    // sun's heading for that frame.
    std::vector<Platform::Vector3> player;
    std::vector<float> sunHeading;
    explicit Walk(int frames) {
        Platform::Vector3 p{};
        for (int i = 0; i < frames; ++i) {
            // 300 frames are 10 seconds. i / 300 gives 2 for frames 600 to 899, so the player
            // stands there, then again from 1500 to 1799.
            const bool standing = (i / 300) % 3 == 2;
            const float heading = 0.002f * static_cast<float>(i);
            if (!standing)
                p += Platform::Vector3{std::cos(heading), 0, std::sin(heading)} * (4.0f / 30);
            // Pushed on standing frames too; skipping them would shift every later index away from
            // its frame.
            player.push_back(p);
            // Frame 2500 of 10000 gives 90 degrees; the last frame stops just short of 360.
            sunHeading.push_back(360.0f * static_cast<float>(i) / static_cast<float>(frames));
        }
    }
};

// Tears both singletons down and builds them again, so each timed side starts from the same state
// and inherits no cascades from the side before it. The configuration comes first because the
// shadow objects are initialised from the infos it hands out.
void StartCascades(const std::shared_ptr<Platform::Light>& sun) {
    ShadowObjectManager::Instance().OnDisable();
    ConfigDataManager::Instance().OnDisable();
    ConfigData asset;
    // The preset goes in before the intervals below, so that it can't overwrite them.
    ApplyQualityPreset(EShadowCacheQuality::High, asset);
    const float intervals[6] = {0.5f, 1, 2, 4, 8, 16};
    for (int i = 0; i < 6; ++i)
        asset.GetShadowInfo(i)->interval = intervals[i];
    ConfigDataManager::Instance().Init(&asset);
    std::vector<std::shared_ptr<ShadowInfo>> infos;
    for (int i = 0; i < 6; ++i)
        infos.push_back(ConfigDataManager::Instance().GetShadowInfo(i));
    ShadowObjectManager::Instance().Init(static_cast<int>(asset.CascadeType), &infos, {});
    LightManager::Instance().Init(sun);
}

void CascadeDecisions(int rounds, const std::shared_ptr<Platform::Light>& sun) {
    constexpr int kFrames = 10000;
    // Built once, outside the timed and allocation-counted sections, so both sides replay
    // identical input and the vectors' growth is not measured.
    const Walk walk(kFrames);
    Counter counter;
    EventManager::Instance().RegisterEvent(EEventType::ReadyToRender,
                                           EventManager::Callback2::Bind(&counter, &Counter::OnReadyToRender));
    auto transform = sun->GetTransform();
    Pairs p;
    long ours = 0, naive = 0, allocations = 0;
    for (int r = 0; r < rounds; ++r) {
        StartCascades(sun);
        counter.regenerations = 0;
        ShadowObjectManager::Instance().Update(0, walk.player[0]); // warm: the first regenerations fill the pool
        double seconds = 0;
        // The timing sits inside the allocation count, so one run of the loop yields both figures.
        // The sum runs over all rounds, so a single allocation in any round fails the check below.
        allocations += Vorex::Bench::AllocationsOf([&] {
            seconds = Vorex::Bench::SecondsOf([&] {
                for (int i = 1; i < kFrames; ++i) {
                    transform->SetLocalEulerAngles({50, walk.sunHeading[static_cast<std::size_t>(i)], 0});
                    ShadowObjectManager::Instance().Update(static_cast<float>(i) / 30,
                                                           walk.player[static_cast<std::size_t>(i)]);
                }
            });
        });
        p.AddOurs(seconds);
        // Assigned, not added: every round replays the same walk, and the figures printed below
        // divide by one round's frames.
        ours = counter.regenerations;

        StartCascades(sun);
        counter.regenerations = 0;
        auto& manager = ShadowObjectManager::Instance();
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 1; i < kFrames; ++i) {
                transform->SetLocalEulerAngles({50, walk.sunHeading[static_cast<std::size_t>(i)], 0});
                // Calls the objects directly instead of going through Update, so no rule decides
                // whether a cascade is due. Missing or disabled cascades are skipped.
                for (int c = 0; c < 6; ++c)
                    if (auto* object = manager.GetShadowObject(c); object && object->Enable()) {
                        object->OnPlayerOutOfTile(walk.player[static_cast<std::size_t>(i)]);
                        object->RegenerateShadow(EReGenerateType::None);
                    }
            }
        }));
        naive = counter.regenerations;
    }
    // Frame 0 is outside the timed loop, so six cascades over 9999 frames must give exactly 59994
    // events. A disabled cascade would break the equality.
    Vorex::Bench::Check(naive == 6L * (kFrames - 1), "the naive baseline redrew every enabled cascade every frame");
    // The lower bound catches a cache that never regenerates, which would otherwise look
    // infinitely fast.
    Vorex::Bench::Check(ours > 0 && ours < naive, "the cache regenerated some cascades, fewer than the baseline");
    Vorex::Bench::Check(allocations == 0, "no allocation in a steady frame");
    p.Print("cascade decisions over a recorded 10000-frame walk, 6 cascades", "cache rule", "redraw every frame");
    std::printf("  regenerations per frame: cache %.3f, baseline %.3f; saving %.1fx; allocations in %d rounds: %ld\n",
                static_cast<double>(ours) / (kFrames - 1), static_cast<double>(naive) / (kFrames - 1),
                static_cast<double>(naive) / static_cast<double>(std::max(1L, ours)), rounds, allocations);
    Vorex::Bench::PrintTimeGoal(p, 1.0, "at or ahead of the baseline");
    // The registered callback is bound to the local counter, so the event manager is shut down
    // before that goes out of scope.
    EventManager::Instance().OnDisable();
}

void UpdateMatrixVPRow(int rounds) {
    constexpr int kCalls = 20000;
    std::vector<Platform::Vector3> suns, centres;
    std::vector<float> radii;
    for (int i = 0; i < kCalls; ++i) {
        // i % 5 cycles the radius through 5, 10, 20, 40 and 80.
        radii.push_back(5.0f * static_cast<float>(1 << (i % 5))); // the cascade radii, so neither side folds them
        const float a = 0.001f * static_cast<float>(i);
        // Not unit length: it measures sqrt(1.49), about 1.22. The fixed downward part and the
        // turning horizontal part keep it from ever being parallel to the up vector.
        suns.push_back({std::cos(a), -0.7f, std::sin(a)});
        centres.push_back({static_cast<float>(i % 100), 0, static_cast<float>(i % 37)});
    }
    Pairs p;
    float oursSum = 0, peerSum = 0;
    long allocations = 0;
    for (int r = 0; r < rounds; ++r) {
        // Reset each round, so the final comparison covers one round's calls. Summing the results
        // also keeps the compiler from dropping the work.
        oursSum = peerSum = 0;
        double seconds = 0;
        allocations += Vorex::Bench::AllocationsOf([&] {
            seconds = Vorex::Bench::SecondsOf([&] {
                for (int i = 0; i < kCalls; ++i) {
                    const auto vp = MatrixHelper::UpdateMatrixVP(ETerrainTileType::Cascade1, suns[std::size_t(i)],
                                                                 centres[std::size_t(i)], radii[std::size_t(i)], false);
                    // Row, column order: these are the x and z translation terms, which GLM's
                    // column-first indexing reads as vp[3][0] and vp[3][2] below.
                    oursSum += vp.At(0, 3) + vp.At(2, 3);
                }
            });
        });
        p.AddOurs(seconds);
        p.AddPeer(Vorex::Bench::SecondsOf([&] {
            for (int i = 0; i < kCalls; ++i) {
                const glm::vec3 f =
                    glm::normalize(glm::vec3(suns[std::size_t(i)].x, suns[std::size_t(i)].y, suns[std::size_t(i)].z));
                const glm::vec3 c(centres[std::size_t(i)].x, centres[std::size_t(i)].y, centres[std::size_t(i)].z);
                // Uses the sun vector as given, not the normalised f, so the eye sits about 305
                // units back rather than 250. Using f here would change the matrices and fail the
                // comparison.
                const glm::vec3 eye =
                    c - 250.0f * glm::vec3(suns[std::size_t(i)].x, suns[std::size_t(i)].y, suns[std::size_t(i)].z);
                glm::mat4 flipZ(1.0f), gpu(1.0f);
                // lookAtLH looks down +z while glm::ortho by default expects -z, so z is negated
                // between the two.
                flipZ[2][2] = -1;
                // Flips y and maps depth z to 0.5 - 0.5z: the near plane at -1 becomes 1 and the
                // far plane at 1 becomes 0, a reversed 0 to 1 range.
                gpu[1][1] = -1, gpu[2][2] = -0.5f, gpu[3][2] = 0.5f;
                const float r = radii[std::size_t(i)];
                const glm::mat4 vp = gpu * glm::ortho(-r, r, -r, r, 0.01f, r + 280.01f) * flipZ *
                                     glm::lookAtLH(eye, eye + f, glm::vec3(0, 1, 0));
                peerSum += vp[3][0] + vp[3][2];
            }
        }));
    }
    // Relative tolerance with a floor of 1, since the float sums round differently on each side
    // over 20000 calls.
    Vorex::Bench::Check(std::abs(oursSum - peerSum) <= 1e-3f * std::max(1.0f, std::abs(peerSum)),
                        "both give the same matrices");
    Vorex::Bench::Check(allocations == 0, "no allocation per call once the pool holds a record");
    p.Print("UpdateMatrixVP x 20000 (pooled record, frustum store)", "MatrixHelper", "glm lookAt + ortho");
    Vorex::Bench::PrintTimeGoal(p, 1.5, "sanity check, near 1");
}

} // namespace

int main() {
    const int rounds = Vorex::Bench::PairCount(21);
    // Declared before the scene objects, so it is destroyed after them.
    Platform::Engine engine;
    PoolManager::Instance().Init();
    FrustumInfoManager::Instance().Init();
    PoolManager::Instance().Free(PoolManager::Instance().Alloc<FrustumData>()); // the pool holds one record
    auto object = Platform::SceneObject::Create("sun");
    auto sun = object->AddComponent<Platform::Light>();
    CascadeDecisions(rounds, sun);
    UpdateMatrixVPRow(rounds);
    return Vorex::Bench::CheckFailures() ? 1 : 0;
}
