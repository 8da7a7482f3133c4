// engine/instances/tests/LayerFixture.h
//
// The engine layer running for real in a test: an engine on the manual clock, the worker started, a loader by
// path that answers with the objects the test registers, in the order the test chooses, and counts loads and
// releases per path. Helpers run a step on the worker and wait for it, and run frames that drain the scene
// command queue. No sleeps: every wait is on a condition.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/IAssetLoader.h"
#include "engine/core/ElvoraThread.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneCommandQueue.h"
#include "engine/instances/InstancePrefabManager.h"
#include "engine/render/RenderSystem.h"
#include "foliage-camera/TempCameraManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/WaitUntil.h"

namespace EngineTesting {

class LevelLoader : public ElvoraEngine::IAssetLoader {
public:
    struct Request {
        std::string path;
        ElvoraEngine::AssetLoadCallback callback;
        std::any param;
    };

    void LoadAssetAsync(const std::string& path, ElvoraEngine::AssetLoadCallback callback, std::any param) override {
        LoadAssetAsync(path, ElvoraEngine::kAnyAssetType, std::move(callback), std::move(param));
    }
    void LoadAssetAsync(const std::string& path, const std::string&, ElvoraEngine::AssetLoadCallback callback,
                        std::any param) override {
        ++loads[path];
        pending.push_back({path, std::move(callback), std::move(param)});
    }
    void Release(const std::shared_ptr<ElvoraEngine::IAssetRef>& asset) override {
        if (auto ref = std::dynamic_pointer_cast<ElvoraEngine::AssetRef>(asset))
            ++released[ref->AssetPath()];
    }
    void UnloadAllAsset() override {}
    void LoadSceneAsync(const std::string&, Platform::LoadSceneMode, ElvoraEngine::SceneProgressCallback,
                        std::any) override {}
    void UnloadSceneAsync(const std::string&, ElvoraEngine::SceneProgressCallback, std::any) override {}

    // Answers the oldest request for `path` with its registered object (none when there is none).
    bool Answer(const std::string& path) {
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->path == path) {
                Request request = std::move(*it);
                pending.erase(it);
                std::shared_ptr<ElvoraEngine::IAssetRef> ref;
                if (auto found = assets.find(path); found != assets.end()) {
                    ref = std::make_shared<ElvoraEngine::AssetRef>(path, found->second);
                    ++handedOut[path];
                }
                request.callback(ref, request.param);
                return true;
            }
        return false;
    }
    void AnswerAll() {
        while (!pending.empty())
            Answer(std::string(pending.front().path)); // a copy: answering erases the request
    }
    // Every reference handed out was given back.
    bool Balanced() const { return handedOut == released; }

    std::map<std::string, std::shared_ptr<Platform::Object>> assets;
    std::vector<Request> pending;
    std::map<std::string, int> loads, handedOut, released;
};

// A render info of one mesh with `materials` parts at `position`.
inline ElvoraEngine::RenderInfo Info(int materials, Platform::Vector3 position = {}) {
    ElvoraEngine::RenderInfo info;
    info.mesh = std::make_shared<Platform::Mesh>("mesh");
    for (int i = 0; i < materials; ++i)
        info.materials.push_back(std::make_shared<Platform::Material>("Standard", "m" + std::to_string(i)));
    info.position = position;
    return info;
}

inline std::shared_ptr<ElvoraEngine::RenderInfoGroupAsset> GroupAsset(std::vector<ElvoraEngine::RenderInfo> infos,
                                                                      std::string name = "group") {
    auto asset = std::make_shared<ElvoraEngine::RenderInfoGroupAsset>(std::move(name));
    asset->renderInfos = std::move(infos);
    return asset;
}

// A streamed group of `counts` parts per render info, loaded from `path`.
inline ElvoraEngine::RenderInfoGroup Streamed(std::vector<std::uint8_t> counts, std::string path) {
    ElvoraEngine::RenderInfoGroup group;
    group.renderCounts = std::move(counts);
    group.assetPath = std::move(path);
    return group;
}

// A template object carrying a manifest over `asset`, with a level group when `heights` is not empty.
inline std::shared_ptr<Platform::SceneObject> Placed(std::shared_ptr<ElvoraEngine::RenderEntityAsset> asset,
                                                     std::vector<float> heights = {}, float size = 10) {
    auto object = Platform::SceneObject::Create("placed");
    auto manifest = object->AddComponent<ElvoraEngine::Manifest>();
    manifest->renderEntityAsset = std::move(asset);
    if (!heights.empty()) {
        ElvoraEngine::LODGroupValue group;
        group.size = size;
        group.screenRelativeTransitionHeights = std::move(heights);
        manifest->lodGroupValue = group;
    }
    return object;
}

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ElvoraEngine::AssetLoaderAdaptor::SetAssetLoader(loader);
        ElvoraEngine::ElvoraThread::Instance().Start();
        violations = ElvoraEngine::MainThreadCheck::Violations();
    }
    void TearDown() override {
        Sync();
        ElvoraEngine::SceneCommandQueue::Instance().Drain();
        ElvoraEngine::AssetLoaderAdaptor::SetAssetLoader(nullptr);
        ElvoraEngine::RenderSystem::Instance().Clear();
        ElvoraEngine::ElvoraThread::Instance().Shutdown();
        Vorex::Testing::WaitUntil([] { return !ElvoraEngine::ElvoraThread::Instance().IsWorkerAlive(); });
        EXPECT_EQ(violations, ElvoraEngine::MainThreadCheck::Violations()) << "engine-object work off the main thread";
        Foliage::TempCameraManager::m_Instance->m_GameCamera.reset();
    }

    // Runs `step` on the worker, after everything queued before it, and waits until it ran.
    void OnWorker(std::function<void()> step) {
        struct Job {
            std::function<void()> step;
            std::atomic<bool> done{false};
        };
        auto job = std::make_shared<Job>();
        job->step = std::move(step);
        ElvoraEngine::ElvoraThread::Instance().EnqueueCommand(ElvoraEngine::CommandFuntion::Static<&RunJob<Job>>(), job,
                                                              false);
        ASSERT_TRUE(Vorex::Testing::WaitUntil([&] { return job->done.load(); }));
    }
    void Sync() {
        OnWorker([] {});
    }
    // Worker idle, scene commands run, one engine frame (proxy answers delivered), worker idle, commands run.
    void Frame() {
        Sync();
        ElvoraEngine::SceneCommandQueue::Instance().Drain();
        engine.Step(1.0f / 60);
        Sync();
        ElvoraEngine::SceneCommandQueue::Instance().Drain();
    }
    // Answers every pending load and lets the answers reach the worker.
    void Deliver() {
        Frame();
        loader->AnswerAll();
        Frame();
        Frame();
    }

    Platform::Engine engine;
    std::shared_ptr<LevelLoader> loader = std::make_shared<LevelLoader>();

private:
    template <class Job> static void RunJob(const ElvoraEngine::CommandObject& obj, ElvoraEngine::CommandParameters) {
        auto* job = static_cast<Job*>(obj.get());
        job->step();
        job->done.store(true);
    }
    int violations = 0;
};

} // namespace EngineTesting
