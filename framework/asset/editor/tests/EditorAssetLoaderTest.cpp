// The editor database loader headless: loads answer null one frame later, scene paths are prepared as the
// editor's project lays them out, handed-out references are collected every 3rd frame, F1 cleans up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/asset/editor/EditorAssetLoader.h"
#include "framework/asset/level/AssetLevelConfigs.h"
#include "framework/asset/level/AssetLevelManager.h"
#include "framework/asset/level/AssetLevelMappers.h"
#include "framework/asset/sceneobject/SceneObjectHelper.h"
#include "framework/asset/tests/AssetFixture.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/ResourcesFolder.h"
#include "platform/engine/EditorAssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/journal/Journal.h"

namespace Vorex::Testing::AssetTest {
namespace {

const Type kObject = typeid(Platform::Object);

class EditorAssetLoaderTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        StartPackages();
    }
    // The loader is driven by the engine's frames, so it is disposed before the base fixture is
    // torn down. It is null when a test never called Make.
    void TearDown() override {
        if (loader)
            loader->Dispose();
        AssetFixture::TearDown();
    }
    // The setting is copied, so changing the caller's variable afterwards has no effect on the
    // loader. A second call replaces the loader, and a reference returned by an earlier call must
    // not be used after that.
    EditorAssetLoader& Make(EditorAssetLoaderSetting setting = {}) {
        loader = std::make_unique<EditorAssetLoader>(std::make_shared<EditorAssetLoaderSetting>(setting));
        return *loader;
    }
    std::unique_ptr<EditorAssetLoader> loader;
};

TEST_F(EditorAssetLoaderTest, AsyncLoadsCallBackNullOneFrameLaterAlsoFromInsideACallback) {
    Make();
    std::vector<std::pair<int, int>> calls; // (param, frames stepped)
    // Captured by reference, so each callback records the frame in which it runs.
    int stepped = 0;
    loader->LoadAssetAsync(
        "a.png", kObject,
        [&](const std::shared_ptr<IAssetRef>& assetRef, const std::any& p) {
            EXPECT_EQ(assetRef, nullptr);
            calls.emplace_back(std::any_cast<int>(p), stepped);
            // Requested while frame 1 is delivering its results, and expected only in frame 2. A
            // loader that also served requests added during its pass would record (2, 1) instead.
            loader->LoadAssetUrgent(
                "b.png", kObject,
                [&](const std::shared_ptr<IAssetRef>& inner, const std::any& q) {
                    EXPECT_EQ(inner, nullptr);
                    calls.emplace_back(std::any_cast<int>(q), stepped);
                },
                2);
        },
        1);
    // Neither request may call back from inside the call that makes it.
    EXPECT_TRUE(calls.empty());
    // The synchronous load answers null at once and adds nothing to the recorded calls.
    EXPECT_EQ(loader->LoadAsset("a.png", kObject), nullptr);
    // The counter is raised before each step, so the first frame is recorded as 1. The third step
    // has nothing left to deliver and would expose a repeated callback.
    for (stepped = 1; stepped <= 3; ++stepped)
        engine->Step(0.02f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(1, 1));
    EXPECT_EQ(calls[1], std::make_pair(2, 2));
}

TEST_F(EditorAssetLoaderTest, ScenePathsGetThePrefixLoseTheProjectFolderAndTheExtension) {
    Make();
    const std::string ext = Platform::SceneManager::kSceneFileExtension;
    // No leading project folder, so the default prefix is put in front.
    EXPECT_EQ(loader->GetSceneName("Battle/Arena"), "Resources/Battle/Arena");
    // Both ends are cut: the leading "Assets/" and the scene extension.
    EXPECT_EQ(loader->GetSceneName("Assets/Scenes/Main" + ext), "Scenes/Main");
    EXPECT_EQ(loader->GetSceneName("Packages/kit/Scenes/Demo"), "Packages/kit/Scenes/Demo");
    // Starts with the word "Assets", so it gets no prefix, but its folder is not the project
    // folder, so nothing is removed either.
    EXPECT_EQ(loader->GetSceneName("AssetsExtra/Demo"), "AssetsExtra/Demo");

    EditorAssetLoaderSetting noPrefix;
    noPrefix.AddAssetPathPrefix = false;
    Make(noPrefix);
    EXPECT_EQ(loader->GetSceneName("Battle/Arena"), "Battle/Arena");
    EXPECT_EQ(loader->GetFullPath("UI/Bag.png"), "UI/Bag.png"); // no name mapper
}

// A level's variant scene is used only when the build list has it at index 1 or later.
TEST_F(EditorAssetLoaderTest, MappedSceneOutsideTheBuildListIsIgnored) {
    // Turns levels on in the settings file; the loader built further down takes its own flag from
    // the setting object passed to Make.
    WriteSettings(R"({"assetLoaderType":2,"bundleLoaderSetting":{"enableAssetLevel":true},)"
                  R"("editorAssetSetting":{"enableAssetLevel":true}})");
    // Defines the level "Low" and names the mapper class that adds the "_low" ending.
    WriteFile(Outer(std::string("VorexSetting/") + AssetLevelConfigs::kFileName),
              std::string(R"({"Levels":[{"LevelName":"Low","AssemblyName":"Vorex.Asset","ClassName":")") +
                  AssetLevelMapperLow::kClassName + R"("}]})");
    AssetLevelManager::ResetForTests(); // reads the files just written
    AssetLevelManager::Instance().SetLevel(std::string("Low"));
    // Proves that the mapping itself works, so an unmapped name below can be put down to the build
    // list.
    ASSERT_EQ(AssetLevelManager::Instance().GetMappedPath("Battle/Arena", AssetLoaderType::EditorAssets),
              "Battle/Arena_low");
    EditorAssetLoaderSetting setting;
    setting.enableAssetLevel = true;
    setting.AddAssetPathPrefix = false;
    Make(setting);
    // The mapper offers "Battle/Arena_low", but no listed scene has that name, so the plain path
    // is kept.
    EXPECT_EQ(loader->GetSceneName("Battle/Arena"), "Battle/Arena");
    Platform::BuildSettings::SetScenes({"Battle/Arena_low"}); // index 0 does not count
    EXPECT_EQ(loader->GetSceneName("Battle/Arena"), "Battle/Arena");
    // "Boot" takes index 0 and moves the variant to index 1, the first position that counts.
    Platform::BuildSettings::SetScenes({"Boot", "Battle/Arena_low"});
    EXPECT_EQ(loader->GetSceneName("Battle/Arena"), "Battle/Arena_low");
}

TEST_F(EditorAssetLoaderTest, NegativeCountsAreWarnedOncePerPassAndRemoved) {
    Make();
    // The three references differ only in their count when the pass runs: held 1, idle 0, over -1.
    auto held = loader->TrackAsset("Assets/held.png", nullptr);
    auto idle = loader->TrackAsset("Assets/idle.png", nullptr);
    auto over = loader->TrackAsset("Assets/over.png", nullptr);
    held->Retain();
    over->Release();
    // Falling below zero does not drop the entry by itself; it can still be found until the
    // collecting pass.
    EXPECT_EQ(loader->GetAssetInCache("Assets/over.png"), over);
    // Exactly enough frames for one pass, which is why one warning is expected below.
    for (int frame = 0; frame < EditorAssetLoader::kCollectInterval; ++frame)
        engine->Step(0.02f);
    EXPECT_EQ(loader->AssetCount(), 1u);
    EXPECT_EQ(loader->GetAssetInCache("Assets/held.png"), held);
    // The idle reference is removed as well, but in silence: zero is the normal end of use, and a
    // negative count means one release too many.
    EXPECT_EQ(log.Count(Platform::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "EditorAssetLoader CollectAsset Assets/over.png refCount = -1"));
}

TEST_F(EditorAssetLoaderTest, ReleasingF1CleansUp) {
    Make();
    auto templ = std::make_shared<TestAssetRef>(Platform::SceneObject::Create("Hero"), "hero");
    auto copy = SceneObjectHelper::Instantiate(templ);
    // Destroyed directly and not through SceneObjectHelper, so letting go of the template is left
    // to the cleanup.
    Platform::Object::DestroyImmediate(copy);
    // Emptied here so that the counts below cover the key presses and nothing from the
    // preparation.
    Platform::Journal::Clear();
    Platform::Input::KeyDown(Platform::KeyCode::F1);
    engine->Step(0.02f);
    // A frame with the key held down collects nothing, since the trigger is the release of F1.
    EXPECT_EQ(Platform::Journal::Count(Platform::GarbageCollector::kJournalFacility,
                                       Platform::GarbageCollector::kCollectCall),
              0u);
    Platform::Input::KeyUp(Platform::KeyCode::F1);
    engine->Step(0.02f);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, EditorAssetLoader::kGcLine));
    EXPECT_EQ(templ->RefCount(), 0); // the destroyed copy's template let go
    EXPECT_EQ(Platform::Journal::Count(Platform::GarbageCollector::kJournalFacility,
                                       Platform::GarbageCollector::kCollectCall),
              1u);
    // The same key release also unloads unused resources, once.
    EXPECT_EQ(Platform::Journal::Count(Platform::ResourcesFolder::kJournalFacility,
                                       Platform::ResourcesFolder::kUnloadUnusedAssetsCall),
              1u);
}

TEST_F(EditorAssetLoaderTest, NeutralAnswersAndRefusals) {
    Make();
    EXPECT_EQ(loader->GetAssetStatus("a.png", kObject), LocalAssetStatus::NonExistent);
    // The same path is reported as non-existent by the status and as cached here, so neither
    // answer can be derived from the other.
    EXPECT_TRUE(loader->IsAssetCached("a.png"));
    // Unlike the neutral answers, this call throws, while the level change below is refused with a
    // logged error.
    EXPECT_THROW(loader->AddBundleToFreeWhitelist("ui"), std::logic_error);
    loader->SetAssetLevel(std::string("high"));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, EditorAssetLoader::kAssetLevelDisabled));
    std::vector<std::tuple<bool, float, int>> calls;
    // No frame is stepped before the check: an unknown scene is reported as finished from inside
    // the call, with progress 1 and the caller's parameter.
    loader->UnloadSceneAsync(
        "Nowhere",
        [&](bool done, float progress, const std::any& p) {
            calls.emplace_back(done, progress, std::any_cast<int>(p));
        },
        4);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_tuple(true, 1.0f, 4));
}

} // namespace
} // namespace Vorex::Testing::AssetTest
