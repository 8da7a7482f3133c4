/*
 * Builds a row of tree actors over an in-memory asset loader, watches them while a camera sweeps
 * past, and prints what was seen. Start fills the one static State that g_state points to; Frame
 * and Quit return at once while that pointer is null. During the run the main thread updates
 * maxDraws and the frame number, while commands queued to the worker write seen and faded. Quit
 * reads those two without a lock, so it needs the worker stopped first. Its teardown then goes
 * clear, worker shutdown, scene command drain, dropping the actors and removing the path loader,
 * with the totals printed last.
 */
#include "client/app/ActorSample.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/app/ClientRun.h"
#include "engine/actors/ActorGenerator.h"
#include "engine/actors/ActorManager.h"
#include "engine/assets/IAssetLoader.h"
#include "engine/core/ElvoraThread.h"
#include "engine/core/SceneCommandQueue.h"
#include "engine/culling/Frustum.h"
#include "foliage-camera/TempCameraManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"

namespace Vorex::Client {

namespace {

using namespace ElvoraEngine;

constexpr int kActors = 48;
// The actors share the process's one actor manager with a streamed world, whose guids are its manifest ids: these
// take the ids of block (255, 255), past any sample world's grid.
constexpr std::uint32_t kFirstGuid = 0xFFFF0001u;
// Has to match the names SampleInfo gives the meshes: "sample " plus "tree lod0" begins with this
// prefix. If the two drift apart, Frame counts no draws.
constexpr const char* kMeshPrefix = "sample tree lod";
// Also sets the width of the bit mask in Fun_Note. State::seen keeps one bit per level in a
// uint8_t, so there is room for eight; kLevelPaths and the heights in SampleTemplate need one
// entry per level.
constexpr int kLevels = 3;
// The empty first path belongs to the inline level: SampleTemplate puts its render info straight
// into the group and registers nothing with the loader.
constexpr const char* kLevelPaths[] = {"", "sample/tree/lod1", "sample/tree/lod2"};

RenderInfo SampleInfo(const std::string& name, int materials) {
    RenderInfo info;
    info.mesh = std::make_shared<Platform::Mesh>("sample " + name);
    for (int i = 0; i < materials; ++i)
        info.materials.push_back(std::make_shared<Platform::Material>("Standard", "sample " + name + " material"));
    return info;
}

// Answers the sample's level paths from memory at once and counts them; it is placed in front of the host's loader
// for those paths only, so a world that installs the host's loader later leaves it in place.
class SampleLoader : public IAssetLoader {
public:
    explicit SampleLoader(std::shared_ptr<IAssetLoader> next) : m_next(std::move(next)) {}
    void LoadAssetAsync(const std::string& path, AssetLoadCallback callback, std::any param) override {
        LoadAssetAsync(path, kAnyAssetType, std::move(callback), std::move(param));
    }
    void LoadAssetAsync(const std::string& path, const std::string& type, AssetLoadCallback callback,
                        std::any param) override {
        // An owned path is answered inside this call, so the callback runs on the caller's thread
        // before LoadAssetAsync returns. A path missing from the map goes to m_next, or gets a
        // null asset when there is none.
        auto it = assets.find(path);
        if (it == assets.end()) {
            if (m_next)
                m_next->LoadAssetAsync(path, type, std::move(callback), std::move(param));
            else
                callback(nullptr, param);
            return;
        }
        ++loads;
        callback(std::make_shared<AssetRef>(path, it->second), param);
    }
    void Release(const std::shared_ptr<IAssetRef>& asset) override {
        // Ownership is decided by path, as in the load, so loads and releases count the same set
        // of assets. A reference that is null or not an AssetRef fails the cast and goes to m_next
        // if there is one.
        auto ref = std::dynamic_pointer_cast<AssetRef>(asset);
        if (ref && assets.contains(ref->AssetPath()))
            ++releases;
        else if (m_next)
            m_next->Release(asset);
    }
    void UnloadAllAsset() override {
        if (m_next)
            m_next->UnloadAllAsset();
    }
    void LoadSceneAsync(const std::string& path, Platform::LoadSceneMode mode, SceneProgressCallback callback,
                        std::any param) override {
        if (m_next)
            m_next->LoadSceneAsync(path, mode, std::move(callback), std::move(param));
    }
    void UnloadSceneAsync(const std::string& path, SceneProgressCallback callback, std::any param) override {
        if (m_next)
            m_next->UnloadSceneAsync(path, std::move(callback), std::move(param));
    }

    std::map<std::string, std::shared_ptr<Platform::Object>> assets;
    int loads = 0;
    int releases = 0;
    std::shared_ptr<IAssetLoader> m_next;
};

struct State {
    std::shared_ptr<SampleLoader> loader;
    int pathLoader = 0;
    std::shared_ptr<Platform::SceneObject> asset;
    std::shared_ptr<Platform::SceneObject> cameraObject;
    std::vector<std::shared_ptr<LODActor>> actors;
    std::vector<std::uint8_t> seen; // worker: levels each actor showed
    std::vector<bool> faded;        // worker: the actor was seen mid-fade
    std::int64_t maxDraws = 0;
    int frame = 0;

    // Runs on the worker, once for each command Frame queued. It indexes seen and faded by actor,
    // so Start must size both before the first Frame.
    void Fun_Note(const CommandObject&, CommandParameters) {
        for (std::size_t i = 0; i < actors.size(); ++i) {
            // Levels accumulate by OR: an actor with mask 1 in one frame and 2 in a later one ends
            // with seen 3 and counts for levels 0 and 1 in Quit. The mask (1 << 3) - 1 = 7 drops
            // bits above the three levels.
            seen[i] = static_cast<std::uint8_t>(seen[i] | (actors[i]->ActivedLODMask() & ((1u << kLevels) - 1)));
            if (actors[i]->Fade() == AnimatedFade::kFade)
                faded[i] = true;
        }
    }
};

State* g_state = nullptr;

// Waits (yielding) until `done` holds, at most ten seconds.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Asks once more after the loop, so a condition that came true right at the deadline still
    // counts.
    return done();
}

// The template: a manifest over three levels (heights 0.6, 0.3, 0.1 of a 10-unit tree), level 0 inline.
std::shared_ptr<Platform::SceneObject> SampleTemplate(SampleLoader& loader) {
    auto asset = std::make_shared<RenderEntityAsset>("sample tree");
    asset->AABB = {{0, 5, 0}, {2, 5, 2}};
    for (int level = 0; level < kLevels; ++level) {
        RenderInfoGroup group;
        // Equals the material count passed to SampleInfo below: 3, 2 and 1 for levels 0, 1 and 2.
        group.renderCounts = {static_cast<std::uint8_t>(kLevels - level)};
        group.assetPath = kLevelPaths[level];
        auto info = SampleInfo("tree lod" + std::to_string(level), kLevels - level);
        if (level == 0) {
            group.renderInfos = {info};
        } else {
            auto levelAsset = std::make_shared<RenderInfoGroupAsset>(group.assetPath);
            levelAsset->renderInfos = {info};
            loader.assets[group.assetPath] = levelAsset;
        }
        asset->renderInfoGroups.push_back(group);
    }
    auto object = Platform::SceneObject::Create("sample tree template");
    auto manifest = object->AddComponent<Manifest>();
    manifest->renderEntityAsset = asset;
    LODGroupValue lod;
    lod.size = 10;
    lod.screenRelativeTransitionHeights = {0.6f, 0.3f, 0.1f};
    manifest->lodGroupValue = lod;
    return object;
}

// The fixed camera path: sideways sweeps in front of the row.
Platform::Vector3 CameraAt(int frame) {
    // Repeats every 120 frames: frame 30 gives t = 0.25 and x = -10, frame 119 gives x of about
    // 19.7, and frame 120 jumps to -20 again instead of sweeping back.
    const float t = static_cast<float>(frame % 120) / 120.0f;
    return {-20 + 40 * t, 5, 0};
}

} // namespace

void ActorSample::Start() {
    if (g_state)
        return;
    // Static storage, because the queued Fun_Note commands hold a raw pointer to it and the path
    // predicate holds one to the loader it owns.
    static State state;
    g_state = &state;
    state.loader = std::make_shared<SampleLoader>(nullptr);
    // Registered while the map is still empty. The predicate looks in the map when it is called,
    // so the levels SampleTemplate adds below are covered too. Quit needs the returned id to
    // remove the loader.
    state.pathLoader = AssetLoaderAdaptor::AddPathLoader(
        [loader = state.loader.get()](const std::string& path) { return loader->assets.contains(path); }, state.loader);
    state.cameraObject = Platform::SceneObject::Create("engine sample camera");
    auto camera = state.cameraObject->AddComponent<Platform::Camera>();
    camera->SetFieldOfView(60);
    state.cameraObject->GetTransform()->SetPosition(CameraAt(0));
    // A game view camera that is already set stays in place; the sample's own camera, which Frame
    // moves, steps in when there is none.
    if (!Foliage::TempCameraManager::m_Instance->GetGameViewCamera())
        Foliage::TempCameraManager::m_Instance->m_GameCamera = camera;
    FrustumDetector::Instance().OnEnable();
    FrustumDetector::Instance().Update();

    ActorManager::Instance().Init({0, 0, 0}, {4096, 4096, 4096});
    state.asset = SampleTemplate(*state.loader);
    // A row straight ahead, from 10 to 198 units: near trees show level 0, the farthest level 2.
    for (int i = 0; i < kActors; ++i) {
        // x cycles through -3, 0 and 3 while z grows by 4: actor 4 stands at x = 0, z = 26.
        const Platform::Vector3 position{static_cast<float>((i % 3) - 1) * 3, 0, 10 + 4.0f * static_cast<float>(i)};
        // The 48 guids run from 0xFFFF0001 to 0xFFFF0030, so the 32-bit sum does not wrap.
        auto actor = ActorGenerator::Generate(state.asset, kFirstGuid + static_cast<std::uint32_t>(i), 70000, nullptr,
                                              nullptr, position, Platform::Quaternion::Identity(), {1, 1, 1});
        state.actors.push_back(std::static_pointer_cast<LODActor>(actor));
    }
    state.seen.assign(state.actors.size(), 0);
    state.faded.assign(state.actors.size(), false);
}

void ActorSample::Frame() {
    if (!g_state)
        return;
    auto& state = *g_state;
    std::int64_t draws = 0;
    for (const auto& draw : Platform::Graphics::Recording().instanced)
        if (draw.mesh && draw.mesh->GetName().starts_with(kMeshPrefix))
            ++draws;
    state.maxDraws = std::max(state.maxDraws, draws);
    // Start placed the camera at path position 0, so the increment comes first and the first Frame
    // moves it to position 1.
    state.cameraObject->GetTransform()->SetPosition(CameraAt(++state.frame)); // the next tick culls for it
    ElvoraThread::Instance().EnqueueCommand(CommandFuntion::Bind<&State::Fun_Note>(&state), nullptr, false);
}

void ActorSample::Quit() {
    if (!g_state)
        return;
    auto& state = *g_state;
    int levels[kLevels] = {};
    int fading = 0;
    for (std::size_t i = 0; i < state.actors.size(); ++i) {
        // One actor can add to several levels, so the three totals may exceed kActors together:
        // seen 6 (binary 110) adds one to level 1 and one to level 2.
        for (int level = 0; level < kLevels; ++level)
            levels[level] += (state.seen[i] >> level) & 1;
        fading += state.faded[i] ? 1 : 0;
    }
    // The layer's worker stopped with the quit; one more runs the clear, whose proxy releases then run here.
    auto& worker = ElvoraThread::Instance();
    worker.Start();
    ActorManager::Instance().Clear();
    std::atomic<bool> cleared{false};
    struct Flag {
        std::atomic<bool>* done;
        void Fun_Set(const CommandObject&, CommandParameters) { done->store(true); }
    } flag{&cleared};
    // Queued after Clear has been called, so the flag tells the main thread that the worker has
    // reached this point before Shutdown is asked for.
    worker.EnqueueCommand(CommandFuntion::Bind<&Flag::Fun_Set>(&flag), nullptr, false);
    WaitFor([&] { return cleared.load(); });
    worker.Shutdown();
    WaitFor([&] { return !worker.IsWorkerAlive(); });
    // Comes after the wait for the worker, so scene commands queued during the clear are included,
    // and before the counters are printed, since releases raise them.
    SceneCommandQueue::Instance().Drain();
    state.actors.clear();
    AssetLoaderAdaptor::RemovePathLoader(state.pathLoader);
    PrintLine("engine: actors " + std::to_string(kActors) + " generated, levels seen 0=" + std::to_string(levels[0]) +
              " 1=" + std::to_string(levels[1]) + " 2=" + std::to_string(levels[2]));
    PrintLine("engine: actors fading " + std::to_string(fading) + ", instanced draws " +
              std::to_string(state.maxDraws));
    PrintLine("engine: actor level loads " + std::to_string(state.loader->loads) + ", releases " +
              std::to_string(state.loader->releases));
}

} // namespace Vorex::Client
