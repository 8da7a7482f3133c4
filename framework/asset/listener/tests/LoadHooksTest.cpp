// The load hooks around loads: the order of before-hook, loader, after-hook and caller for each kind of load,
// setting the hooks twice, a listener completed twice, and the awaitable operations' loads seen once.
#include <gtest/gtest.h>

#include "framework/asset/listener/LoadListener.h"
#include "framework/asset/operation/AssetAsyncAwaitOperation.h"
#include "framework/asset/operation/SceneAsyncAwaitOperation.h"
#include "framework/asset/tests/AssetFixture.h"
#include "framework/core/base/VorexException.h"
#include "platform/async/Routine.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Platform::LoadSceneMode;
using Platform::LogLevel;

class LoadHooks : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
        loader = InitWith(AssetLoaderType::AssetBundle);
        loader->Add("sword.png", std::make_shared<TestAssetRef>(Platform::SceneObject::Create("Sword"), "sword.png"));
    }

    // Hooks that write to the journal; load ids count up from 100.
    void SetJournalHooks() {
        AssetManager::SetLoadListener(
            [this](const std::string& path) {
                journal.push_back("before " + path);
                return nextId++;
            },
            [this](const std::string& path, std::int32_t id) {
                journal.push_back("after " + path + " " + std::to_string(id));
            });
    }
    AssetCallback Caller() {
        return [this](const std::shared_ptr<IAssetRef>& assetRef, const std::any&) {
            journal.push_back(std::string("caller ") + (assetRef ? assetRef->AssetName() : "null"));
        };
    }
    SceneCallback SceneCaller() {
        return [this](bool isDone, float progress, const std::any&) {
            journal.push_back((isDone ? "final " : "progress ") + Text(progress));
        };
    }

    std::shared_ptr<RecordingLoader> loader;
    std::vector<std::string> journal;
    std::int32_t nextId = 100;
};

TEST_F(LoadHooks, AnAssetLoadRunsBeforeLoaderAfterThenCaller) {
    SetJournalHooks();
    AssetManager::LoadAssetAsync("UI/Sword.png", Caller(), {});
    journal.push_back("loader " + loader->Last());
    loader->CompleteAsset();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"before sword.png",
                                        "loader " + Call("LoadAssetAsync", "sword.png", typeid(Platform::Object)),
                                        "after sword.png 100", "caller Sword"}));
}

TEST_F(LoadHooks, ASceneLoadRunsTheAfterHookAfterTheFinalCallback) {
    SetJournalHooks();
    AssetManager::LoadSceneAsync("Scenes/Battle.scene", LoadSceneMode::Single, SceneCaller(), {});
    ASSERT_EQ(loader->pendingScenes.size(), 1u);
    auto& scene = loader->pendingScenes[0];
    scene.callback(false, 0.5f, scene.param);
    scene.callback(false, 0.9f, scene.param);
    scene.callback(true, 1.0f, scene.param);
    EXPECT_EQ(journal, (std::vector<std::string>{"before Battle.scene", "progress 0.5", "progress 0.9", "final 1",
                                                 "after Battle.scene 100"}));
}

// Synchronous loads call both hooks themselves; the scene routine's after-hook waits for the loader's routine.
TEST_F(LoadHooks, SynchronousLoadsAndTheSceneRoutine) {
    SetJournalHooks();
    AssetManager::LoadAsset("UI/Sword.png");
    AssetManager::LoadScene("Scenes/Battle.scene", LoadSceneMode::Additive);
    EXPECT_EQ(journal, (std::vector<std::string>{"before sword.png", "after sword.png 100", "before Battle.scene",
                                                 "after Battle.scene 101"}));

    journal.clear();
    Platform::StartRoutine(Core::VorexCore::InstancePtr(),
                           AssetManager::LoadSceneAsync(std::string("Scenes/Hall.scene"), LoadSceneMode::Single));
    EXPECT_EQ(journal, std::vector<std::string>{"before Hall.scene"});
    engine->RunFrames(3, 0.02f);
    EXPECT_EQ(journal.size(), 1u);
    loader->sceneRoutineDone = true;
    ASSERT_TRUE(StepUntil([&] { return journal.size() == 2; }));
    EXPECT_EQ(journal.back(), "after Hall.scene 102");
    EXPECT_TRUE(loader->Called("SceneRoutineEnded"));
}

// Without a before-hook no listener is made: an after-hook alone sees synchronous loads (with the id of no
// load) and never an asynchronous one.
TEST_F(LoadHooks, WithoutABeforeHookAsynchronousLoadsGoStraightToTheCaller) {
    AssetManager::SetLoadListener(nullptr, [this](const std::string& path, std::int32_t id) {
        journal.push_back("after " + path + (id == LoadListener::kInvalidLoadId ? " no-id" : " id"));
    });
    AssetManager::LoadAssetAsync("UI/Sword.png", Caller(), {});
    loader->CompleteAsset();
    AssetManager::LoadAsset("UI/Sword.png");
    EXPECT_EQ(journal, (std::vector<std::string>{"caller Sword", "after sword.png no-id"}));
}

TEST_F(LoadHooks, SettingTheHooksTwiceLogsBothAndKeepsTheNewer) {
    SetJournalHooks();
    AssetManager::SetLoadListener(
        [this](const std::string&) {
            journal.push_back("new before");
            return 7;
        },
        [this](const std::string&, std::int32_t id) { journal.push_back("new after " + std::to_string(id)); });
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetManager::kBeforeLoadExists));
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, AssetManager::kAfterLoadExists));
    AssetManager::LoadAsset("UI/Sword.png");
    EXPECT_EQ(journal, (std::vector<std::string>{"new before", "new after 7"}));

    AssetManager::RemoveLoadListener();
    log.Clear();
    SetJournalHooks();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(LoadHooks, ASecondCompletionOfOneListenerRaises) {
    SetJournalHooks();
    AssetManager::LoadAssetAsync("UI/Sword.png", Caller(), {});
    AssetCallback loaderCallback = loader->pendingAssets.at(0).callback;
    loaderCallback(nullptr, {});
    try {
        loaderCallback(nullptr, {});
        ADD_FAILURE() << "a second completion went through";
    } catch (const VorexException& e) {
        EXPECT_STREQ(e.what(), LoadListener::kInactiveItemUsed);
    }

    AssetManager::LoadSceneAsync("Scenes/Battle.scene", LoadSceneMode::Single, SceneCaller(), {});
    SceneCallback sceneCallback = loader->pendingScenes.at(0).callback;
    sceneCallback(true, 1.0f, {});
    EXPECT_THROW(sceneCallback(true, 1.0f, {}), VorexException);
    EXPECT_EQ(journal, (std::vector<std::string>{"before sword.png", "after sword.png 100", "caller null",
                                                 "before Battle.scene", "final 1", "after Battle.scene 101"}));
}

// The awaitable operations watch their load with a listener of their own; the hooks see each load once.
TEST_F(LoadHooks, AwaitableLoadsAreSeenOnce) {
    SetJournalHooks();
    auto asset = AssetManager::CreateAssetAsyncAwaitOperation("UI/Sword.png", typeid(Platform::Object));
    loader->CompleteAsset();
    EXPECT_TRUE(asset->IsDone());
    auto scene = AssetManager::CreateSceneAsyncAwaitOperation("Scenes/Battle.scene", LoadSceneMode::Single, nullptr);
    loader->pendingScenes.at(0).callback(true, 1.0f, {});
    EXPECT_TRUE(scene->IsDone());
    EXPECT_EQ(journal, (std::vector<std::string>{"before UI/Sword.png", "after UI/Sword.png 100",
                                                 "before Scenes/Battle.scene", "after Scenes/Battle.scene 101"}));
    asset->Dispose();
}

} // namespace
} // namespace Vorex::Testing::AssetTest
