/*
 * Drives proxies, groups, additive scenes, path loaders and the event with a loader held in
 * memory. An asset request waits in MemoryLoader until the test calls Answer, so a test picks the
 * order of answers, releases and frames. Delivery has two steps: the answer changes the proxy's
 * status at once, and Frame then lets the callbacks run. The counters handedOut and released show
 * whether references went back, and events records start, finish and unload by path. The loader
 * slot and these events are static, so the fixture undoes its settings after a test.
 */
#include "engine/assets/AssetProxy.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/assets/AssetLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/log/Log.h"

namespace {

using namespace ElvoraEngine;

// A loader by path whose answers the test gives, in the order it chooses; it counts references out and back.
class MemoryLoader : public IAssetLoader {
public:
    // Holds the callback and param until Answer. The wanted type is not kept, so a test cannot
    // check it here.
    struct Request {
        std::string path;
        AssetLoadCallback callback;
        std::any param;
    };

    void LoadAssetAsync(const std::string& path, AssetLoadCallback callback, std::any param) override {
        LoadAssetAsync(path, kAnyAssetType, std::move(callback), std::move(param));
    }
    void LoadAssetAsync(const std::string& path, const std::string&, AssetLoadCallback callback,
                        std::any param) override {
        pending.push_back({path, std::move(callback), std::move(param)});
    }
    // Counts each call, whatever is passed. An answered reference starts at count 1, so one
    // Release brings it to 0.
    void Release(const std::shared_ptr<IAssetRef>& asset) override {
        ++released;
        if (auto ref = std::dynamic_pointer_cast<AssetRef>(asset))
            ref->Release();
    }
    void UnloadAllAsset() override {}
    void LoadSceneAsync(const std::string&, Platform::LoadSceneMode, SceneProgressCallback callback,
                        std::any param) override {
        scenes.push_back({std::move(callback), std::move(param)});
    }
    // Finishes inside the call with progress 1, so an unload needs neither Answer nor Frame.
    void UnloadSceneAsync(const std::string&, SceneProgressCallback callback, std::any param) override {
        ++sceneUnloads;
        callback(true, 1, param);
    }

    // Answers the oldest request for `path` with an asset of that name, or with none.
    void Answer(const std::string& path, bool found = true) {
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->path == path) {
                // Taken out and erased before the callback runs: a callback that loads again
                // pushes to pending, which can invalidate the iterator.
                Request request = std::move(*it);
                pending.erase(it);
                std::shared_ptr<IAssetRef> ref;
                if (found) {
                    ref = std::make_shared<AssetRef>(path, std::make_shared<Platform::Object>(path));
                    ++handedOut;
                }
                request.callback(ref, request.param);
                return;
            }
        ADD_FAILURE() << "no request for " << path;
    }

    std::vector<Request> pending;
    std::vector<std::pair<SceneProgressCallback, std::any>> scenes;
    int handedOut = 0;
    int released = 0;
    int sceneUnloads = 0;
};

class AssetProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetLoaderAdaptor::SetAssetLoader(loader);
        // TearDown relies on this order of ids: start, finish, unload. MemoryLoader raises none of
        // these events itself, so the entries come from the proxy side.
        ids = {
            AssetLoaderAdaptor::onAssetLoadStart.Add([this](const std::string& p) { events.push_back("start " + p); }),
            AssetLoaderAdaptor::onAssetLoadFinish.Add(
                [this](const std::string& p) { events.push_back("finish " + p); }),
            AssetLoaderAdaptor::onAssetUnload.Add([this](const std::string& p) { events.push_back("unload " + p); })};
    }
    void TearDown() override {
        // The handlers capture this and the events outlive the fixture, so a handler left behind
        // would write to a destroyed object.
        AssetLoaderAdaptor::onAssetLoadStart.Remove(ids[0]);
        AssetLoaderAdaptor::onAssetLoadFinish.Remove(ids[1]);
        AssetLoaderAdaptor::onAssetUnload.Remove(ids[2]);
        AssetLoaderAdaptor::SetAssetLoader(nullptr);
    }
    void Frame() { engine.Step(1.0f / 60); }

    Platform::Engine engine;
    std::shared_ptr<MemoryLoader> loader = std::make_shared<MemoryLoader>();
    std::vector<std::string> events;
    std::vector<int> ids;
};

TEST_F(AssetProxyTest, TheCallbackRunsOnTheMainThreadAFrameAfterTheAnswer) {
    std::vector<std::string> delivered;
    auto proxy = AssetProxy::AssetLoadAsync(
        "tree.mesh",
        [&](std::shared_ptr<IAssetRef> ref, std::any param) {
            EXPECT_TRUE(Platform::IsMainThread());
            delivered.push_back(ref->AssetObject()->GetName() + " " + std::any_cast<std::string>(param));
        },
        std::string("p"));
    EXPECT_EQ(AssetProxy::kLoading, proxy->Status());
    EXPECT_EQ(nullptr, proxy->AssetObject());
    // Ignored as a whole: no second request is made, and the later check of delivered shows that
    // its callback did not replace the first.
    proxy->Load([&](std::shared_ptr<IAssetRef>, std::any) { delivered.push_back("second load"); });
    EXPECT_EQ(1u, loader->pending.size()); // a loading proxy does not load again

    loader->Answer("tree.mesh");
    // Loaded from the answer on, though the callback has yet to run, so a caller that polls
    // IsLoadDone sees it before the delivery.
    EXPECT_TRUE(proxy->IsLoadDone());
    EXPECT_TRUE(delivered.empty());
    Frame();
    EXPECT_EQ((std::vector<std::string>{"tree.mesh p"}), delivered);
    EXPECT_EQ((std::vector<std::string>{"start tree.mesh", "finish tree.mesh"}), events);

    proxy->Release();
    EXPECT_EQ(AssetProxy::kIdle, proxy->Status());
    EXPECT_EQ(loader->handedOut, loader->released);
    EXPECT_EQ("unload tree.mesh", events.back());
}

TEST_F(AssetProxyTest, AReleaseWhileLoadingGivesTheArrivingReferenceBackAndCallsNothing) {
    int calls = 0;
    auto proxy = AssetProxy::AssetLoadAsync(
        "rock.mesh", kAnyAssetType, [&](std::shared_ptr<IAssetRef>, std::any) { ++calls; }, [&](std::any) { ++calls; },
        {});
    // There is no reference to give back yet. The proxy has to remember the wish and return the
    // reference when Answer brings it, which is why released is 1 at the end.
    proxy->Release();
    loader->Answer("rock.mesh");
    Frame();
    Frame();
    EXPECT_EQ(0, calls);
    EXPECT_EQ(AssetProxy::kIdle, proxy->Status());
    EXPECT_EQ(1, loader->released);
    EXPECT_EQ((std::vector<std::string>{"start rock.mesh", "finish rock.mesh", "unload rock.mesh"}), events);
}

// A caller that let go of a proxy is told nothing of a failed load either: released while loading, released after
// the answer but before its frame, or loaded again meanwhile (only the new load's failure is told).
TEST_F(AssetProxyTest, AFailureIsNotToldOnceTheProxyWasReleasedOrLoadedAgain) {
    std::vector<std::string> failed;
    const auto load = [&](const std::string& path) {
        // The failure lambda copies path because it runs in a later frame, when the string behind
        // the parameter is gone.
        return AssetProxy::AssetLoadAsync(
            path, kAnyAssetType, [&](std::shared_ptr<IAssetRef>, std::any) { ADD_FAILURE(); },
            [&failed, path](std::any) { failed.push_back(path); }, {});
    };
    auto early = load("early.mesh");
    early->Release();
    loader->Answer("early.mesh", false);
    auto late = load("late.mesh");
    loader->Answer("late.mesh", false);
    late->Release();
    auto again = load("again.mesh");
    loader->Answer("again.mesh", false);
    // The first failure still waits for its frame, but the proxy is idle again, so this Load is
    // accepted. After the next Answer both failures are due, and only the second belongs to the
    // proxy's current load.
    again->Load([&](std::shared_ptr<IAssetRef>, std::any) { ADD_FAILURE(); },
                [&](std::any) { failed.push_back("again.mesh, second load"); });
    loader->Answer("again.mesh", false);
    Frame();
    Frame();
    EXPECT_EQ((std::vector<std::string>{"again.mesh, second load"}), failed);
}

TEST_F(AssetProxyTest, AReleaseBeforeTheDeliveryFrameDropsTheDelivery) {
    std::vector<std::shared_ptr<IAssetRef>> delivered;
    auto proxy = AssetProxy::AssetLoadAsync(
        "bush.mesh", [&](std::shared_ptr<IAssetRef> ref, std::any) { delivered.push_back(ref); }, {});
    loader->Answer("bush.mesh");
    proxy->Release(); // the reference goes back before the callback's frame
    Frame();
    EXPECT_TRUE(delivered.empty());

    // Loaded again in the meantime: only the second load's reference is handed out.
    proxy->Load([&](std::shared_ptr<IAssetRef> ref, std::any) { delivered.push_back(ref); });
    loader->Answer("bush.mesh");
    Frame();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ(proxy->AssetRef(), delivered[0]);
    proxy->Release();
    // One reference per answer: the first went back before its frame, the second with the Release
    // just above.
    EXPECT_EQ(2, loader->handedOut);
    EXPECT_EQ(2, loader->released);
}

TEST_F(AssetProxyTest, AFailedLoadWarnsAndCallsTheFailureCallbackAFrameLater) {
    Platform::LogCapture log;
    std::vector<int> failed;
    auto proxy = AssetProxy::AssetLoadAsync(
        "missing.mesh", kAnyAssetType, [&](std::shared_ptr<IAssetRef>, std::any) { ADD_FAILURE(); },
        [&](std::any param) { failed.push_back(std::any_cast<int>(param)); }, 7);
    loader->Answer("missing.mesh", false);
    // Status and warning do not wait for the frame; only the failure callback does.
    EXPECT_EQ(AssetProxy::kIdle, proxy->Status());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "Load Asset Failure!! path: missing.mesh"));
    EXPECT_TRUE(failed.empty());
    Frame();
    EXPECT_EQ((std::vector<int>{7}), failed);
}

TEST_F(AssetProxyTest, AGroupCompletesWhenItsLastMemberArrives) {
    auto group = std::make_shared<MultiAssetProxy>(std::string("group"));
    std::vector<std::string> order;
    group->AddTask("a", [&](std::shared_ptr<IAssetRef>, std::any) { order.push_back("a"); });
    group->AddTask("b", kAnyAssetType, std::string("pb"), [&](std::shared_ptr<IAssetRef>, std::any param) {
        order.push_back("b " + std::any_cast<std::string>(param));
    });
    // A null action is allowed. The member still counts towards completion and has its place in
    // refs, hence the size of 3 below.
    group->AddTask("c", nullptr);
    group->Load([&](std::vector<std::shared_ptr<IAssetRef>> refs, std::any param) {
        order.push_back("group " + std::to_string(refs.size()) + " " + std::any_cast<std::string>(param));
    });
    group->AddTask("late", nullptr); // not idle: ignored
    EXPECT_EQ(3u, group->tasks.size());
    // Answers come as c, a, b, while the tasks were added as a, b, c. The expected result a, b,
    // group shows that actions follow the tasks, not the answers.
    loader->Answer("c");
    loader->Answer("a");
    Frame();
    EXPECT_TRUE(order.empty());
    // With two of three members in, the result is an empty optional, not a shorter list.
    EXPECT_FALSE(group->GetAssetRefs());
    loader->Answer("b");
    Frame();
    EXPECT_EQ((std::vector<std::string>{"a", "b pb", "group 3 group"}), order);
    EXPECT_EQ("a", group->GetAssetObject(0)->GetName());
    EXPECT_EQ(nullptr, group->GetAssetRef(5));
    EXPECT_EQ(3u, group->GetAssetObjects()->size());
    group->Release();
    EXPECT_EQ(3, loader->released);

    // A group without tasks stays idle and calls nothing back, so a caller must not wait for its
    // callback.
    auto empty = std::make_shared<MultiAssetProxy>();
    empty->Load([&](auto, auto) { ADD_FAILURE(); });
    EXPECT_EQ(AssetProxy::kIdle, empty->status);
}

TEST_F(AssetProxyTest, AFailedMemberLeavesTheGroupLoadingUntilReleased) {
    auto group = std::make_shared<MultiAssetProxy>();
    group->AddTask("ok", nullptr);
    group->AddTask("bad", nullptr);
    group->Load([&](auto, auto) { ADD_FAILURE(); });
    // One member arrives and the other is answered with none, so the group cannot complete.
    // handedOut is 1, and Release has to return just that one.
    loader->Answer("ok");
    loader->Answer("bad", false);
    Frame();
    EXPECT_EQ(AssetProxy::kLoading, group->status);
    group->Release();
    EXPECT_EQ(AssetProxy::kIdle, group->status);
    EXPECT_EQ(loader->handedOut, loader->released);
}

TEST_F(AssetProxyTest, AnAdditiveSceneReleasedWhileLoadingIsUnloadedWhenTheLoadEnds) {
    std::vector<std::string> calls;
    auto scene = AdditiveSceneProxy::AssetLoadAsync(
        "Lightmaps", [&](std::any) { calls.push_back("loaded"); }, 3);
    // Asked for before the load has ended, so nothing may be unloaded until a report with isFinish
    // true; the one at 0.5 must change nothing.
    scene->Release([&](std::any param) { calls.push_back("unloaded " + std::to_string(std::any_cast<int>(param))); });
    ASSERT_EQ(1u, loader->scenes.size());
    loader->scenes[0].first(false, 0.5f, loader->scenes[0].second); // progress only
    EXPECT_EQ(0, loader->sceneUnloads);
    // The loader answers the unload inside this call, so no Frame is needed. The load callback
    // stays silent because the release came first, and the 3 given at the load comes back with the
    // unload.
    loader->scenes[0].first(true, 1, loader->scenes[0].second);
    EXPECT_EQ(1, loader->sceneUnloads);
    EXPECT_EQ((std::vector<std::string>{"unloaded 3"}), calls);
    EXPECT_EQ((std::vector<std::string>{"start Lightmaps", "finish Lightmaps", "unload Lightmaps"}), events);
}

TEST_F(AssetProxyTest, TheDefaultLoaderFailsEveryRequestAFrameLater) {
    auto fallback = std::make_shared<AssetLoader>();
    std::vector<std::string> asked;
    fallback->DoAdjustAssetPath = [&](const std::string& p) -> std::optional<std::string> {
        asked.push_back(p);
        return std::nullopt;
    };
    AssetLoaderAdaptor::SetAssetLoader(fallback);
    Platform::LogCapture log;
    int failures = 0;
    auto proxy = AssetProxy::AssetLoadAsync("any/thing", kAnyAssetType, nullptr, [&](std::any) { ++failures; }, {});
    EXPECT_EQ(AssetProxy::kLoading, proxy->Status());
    // Two waits follow each other: this frame brings the loader's failing answer, with idle status
    // and warning, and the next runs the proxy's failure callback. So failures is 0 after the
    // first Frame and 1 after the second.
    Frame();
    EXPECT_EQ(AssetProxy::kIdle, proxy->Status());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "Load Asset Failure!! path: any/thing"));
    EXPECT_EQ(0, failures);
    Frame();
    EXPECT_EQ(1, failures);
    EXPECT_EQ((std::vector<std::string>{"any/thing"}), asked);

    bool done = false;
    float progress = 0;
    // Unloading a scene that was never loaded still reports the end, with progress 1, before the
    // call returns.
    fallback->UnloadSceneAsync("NotLoaded",
                               [&](bool isFinish, float p, std::any) {
                                   done = isFinish;
                                   progress = p;
                               },
                               {});
    EXPECT_TRUE(done);
    EXPECT_EQ(1.0f, progress);
}

// Two users of the one seam: a loader placed for its own paths keeps answering them when the host's loader is
// installed after it (as a world does at Init), and every reference goes back to the loader that gave it.
TEST_F(AssetProxyTest, APathLoaderAnswersItsPathsInFrontOfTheInstalledLoaderAndGetsItsReferencesBack) {
    auto front = std::make_shared<MemoryLoader>();
    const int id =
        AssetLoaderAdaptor::AddPathLoader([](const std::string& path) { return path.starts_with("sample/"); }, front);
    auto host = std::make_shared<MemoryLoader>();
    // Replaces the fixture's loader after front was placed. The path loader stays in front because
    // the slot and the placed loaders are kept apart.
    AssetLoaderAdaptor::SetAssetLoader(host);
    auto mine = AssetProxy::AssetLoadAsync("sample/lod1", [](std::shared_ptr<IAssetRef>, std::any) {}, {});
    auto world = AssetProxy::AssetLoadAsync("world/block", [](std::shared_ptr<IAssetRef>, std::any) {}, {});
    ASSERT_EQ(1u, front->pending.size());
    ASSERT_EQ(1u, host->pending.size());
    EXPECT_EQ("sample/lod1", front->pending[0].path);
    EXPECT_EQ("world/block", host->pending[0].path);
    front->Answer("sample/lod1");
    host->Answer("world/block");
    Frame();
    // Removed while its reference is out: the reference still goes back to it.
    AssetLoaderAdaptor::RemovePathLoader(id);
    // The predicate is gone, but the entry made when front answered still names it as owner.
    // Without that entry host would count 2 releases and front 0.
    mine->Release();
    world->Release();
    EXPECT_EQ(1, front->released);
    EXPECT_EQ(1, host->released);
    EXPECT_EQ(host, AssetLoaderAdaptor::AssetLoader()) << "with nothing placed or out, the installed loader";
    // The same path now goes to host, since no predicate is left to claim it.
    AssetLoaderAdaptor::AssetLoader()->LoadAssetAsync("sample/lod1", [](std::shared_ptr<IAssetRef>, std::any) {}, {});
    EXPECT_TRUE(front->pending.empty()) << "a removed path loader is asked no more";
    EXPECT_EQ(1u, host->pending.size());
}

TEST(AssetEvent, SubscribersFromManyThreadsAllLand) {
    AssetEvent event;
    std::atomic<int> raised{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                const int keep = event.Add([&](const std::string&) { raised.fetch_add(1); });
                // Adds 1000 so that a lost Remove stands out: one of them would make the total
                // 1800 instead of 800, while one lost Add of the kept kind would make it 799.
                const int drop = event.Add([&](const std::string&) { raised.fetch_add(1000); });
                event.Remove(drop);
                (void)keep;
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Raised after the joins, so the count is exact: 8 threads times 100 kept handlers, each
    // called once.
    event.Raise("x");
    EXPECT_EQ(800, raised.load());
}

} // namespace
