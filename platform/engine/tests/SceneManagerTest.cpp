/*
 * Loads and unloads scenes through SceneManager and checks which objects survive, which scene is
 * active and which events are raised. The fixture registers two scene builders and writes the
 * loaded and unloaded events to one journal, so their order can be compared. Scenes are loaded
 * singly, which replaces what is there, or additively, which keeps it. The asynchronous calls
 * return an operation that finishes while frames are run.
 */
#include <gtest/gtest.h>

#include "platform/async/AsyncOperation.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/log/Log.h"

using namespace Platform;
using namespace Platform::Testing;

namespace {

class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override {
        // Builders ignore their Scene argument: objects created while one runs belong to the scene
        // being loaded, even when another scene is active.
        SceneManager::RegisterScene("Level", [](Scene&) { SceneObject::Create("LevelRoot"); });
        SceneManager::RegisterScene("Overlay", [](Scene&) {
            auto root = SceneObject::Create("OverlayRoot");
            SceneObject::Create("OverlayChild")->GetTransform()->SetParent(root->GetTransform());
        });
        // The handlers hold `this` and write to a member, so they must not be called once the
        // fixture is gone.
        SceneManager::sceneLoaded.Add([this](Scene& s, LoadSceneMode mode) {
            events.push_back("loaded " + s.GetName() + (mode == LoadSceneMode::Single ? " single" : " additive"));
        });
        SceneManager::sceneUnloaded.Add([this](Scene& s) { events.push_back("unloaded " + s.GetName()); });
    }
    Journal events;
};

} // namespace

TEST_F(SceneManagerTest, SingleLoadKeepsOnlyDontDestroyOnLoadObjects) {
    Journal journal;
    auto kept = SceneObject::Create("Kept");
    auto keptChild = SceneObject::Create("KeptChild");
    keptChild->GetTransform()->SetParent(kept->GetTransform());
    Object::DontDestroyOnLoad(keptChild); // applies to its root
    auto doomed = SceneObject::Create("Doomed");
    doomed->AddComponent<Recorder>(&journal, "d");
    journal.clear();

    // Tests start in a scene called Main. A single load unloads it first and then reports the new
    // one, all before the call returns.
    Scene* level = SceneManager::LoadScene("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(IsAlive(kept));
    EXPECT_TRUE(IsAlive(keptChild));
    // Surviving objects move to a separate scene that SceneCount leaves out, which is why the
    // count below is 1.
    EXPECT_EQ(kept->GetScene().GetName(), SceneManager::kDontDestroyOnLoadSceneName);
    EXPECT_TRUE(doomed->IsDestroyed());
    // No frame has run since the load, so the teardown is immediate, with OnDisable ahead of
    // OnDestroy.
    EXPECT_EQ(journal, (Journal{"d.OnDisable", "d.OnDestroy"}));
    EXPECT_EQ(events, (Journal{"unloaded Main", "loaded Level single"}));
    EXPECT_EQ(&SceneManager::GetActiveScene(), level);
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    ASSERT_EQ(level->RootCount(), 1);
    EXPECT_EQ(level->GetRootSceneObjects()[0]->GetName(), "LevelRoot");
}

TEST_F(SceneManagerTest, AdditiveLoadAndUnloadWithEvents) {
    Scene& main = SceneManager::GetActiveScene();
    SceneObject::Create("MainObject");
    Scene* overlay = SceneManager::LoadScene("Overlay", LoadSceneMode::Additive);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(&SceneManager::GetActiveScene(), &main) << "additive loads do not change the active scene";
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    auto child = SceneObject::Find("OverlayChild");
    ASSERT_NE(child, nullptr);
    // The child was created while Main was the active scene, yet it belongs to Overlay.
    EXPECT_EQ(&child->GetScene(), overlay);

    EXPECT_TRUE(SceneManager::UnloadScene("Overlay"));
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_FALSE(overlay->IsLoaded()) << "the Scene& stays valid after unloading";
    EXPECT_NE(SceneObject::Find("MainObject"), nullptr);
    EXPECT_EQ(events, (Journal{"loaded Overlay additive", "unloaded Overlay"}));

    LogCapture log;
    EXPECT_FALSE(SceneManager::UnloadScene("Main")) << "the last loaded scene stays";
    EXPECT_EQ(SceneManager::LoadScene("Missing"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Scene 'Missing' couldn't be loaded because it has not been registered"));
    // One error comes from refusing to unload the last scene, the other from the unregistered
    // name.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(SceneManagerTest, AsyncLoadWaitsForActivationThenCompletes) {
    auto op = SceneManager::LoadSceneAsync("Overlay", LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    // Must be set before a frame runs, or the load could activate and finish on its own.
    op->SetAllowSceneActivation(false);
    bool completed = false;
    op->OnCompleted([&](AsyncOperation&) { completed = true; });
    EXPECT_FALSE(op->IsDone());

    engine.RunFrames(3, 0.02f);
    // Progress stops at 0.9 while activation is held back, however many frames pass. The scene
    // cannot be found by name until then either.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(SceneManager::GetSceneByName("Overlay"), nullptr);

    op->SetAllowSceneActivation(true);
    // One frame after the release is enough to build the scene and to call the completion
    // callback.
    Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(completed);
    EXPECT_NE(SceneManager::GetSceneByName("Overlay"), nullptr);

    auto unload = SceneManager::UnloadSceneAsync("Overlay");
    ASSERT_NE(unload, nullptr);
    Frame();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(events, (Journal{"loaded Overlay additive", "unloaded Overlay"}));

    LogCapture log;
    EXPECT_EQ(SceneManager::LoadSceneAsync("Missing"), nullptr);
    // Overlay was unloaded above, so there is nothing to start and the result is null instead of
    // an operation.
    EXPECT_EQ(SceneManager::UnloadSceneAsync("Overlay"), nullptr);
}

TEST_F(SceneManagerTest, ScenesRegisteredByPathLoadByPathAndUnloadByHandle) {
    // The name is the last path segment without its extension; a bare name comes back unchanged.
    EXPECT_EQ(SceneManager::SceneNameOfPath("Assets/Scenes/Main.scene"), "Main");
    EXPECT_EQ(SceneManager::SceneNameOfPath("Main"), "Main");
    SceneManager::RegisterScenePath("Assets/Scenes/Main.scene", [](Scene&) { SceneObject::Create("MainRoot"); });
    SceneManager::RegisterScenePath("Assets/Other/Side.scene", [](Scene&) {});
    // Registering a path again replaces its builder but keeps its build index.
    SceneManager::RegisterScenePath("Assets/Scenes/Main.scene", [](Scene&) { SceneObject::Create("MainRoot2"); });
    // Build indices count paths in the order they were first registered. The fixture's scenes were
    // registered by name and take none, so Main gets 0.
    EXPECT_EQ(SceneManager::GetBuildIndexByScenePath("Assets/Scenes/Main.scene"), 0) << "kept on registering again";
    EXPECT_EQ(SceneManager::GetBuildIndexByScenePath("Assets/Other/Side.scene"), 1);
    EXPECT_EQ(SceneManager::GetBuildIndexByScenePath("Assets/None.scene"), -1);
    EXPECT_TRUE(SceneManager::IsSceneRegistered("Assets/Scenes/Main.scene"));

    Scene* first = SceneManager::LoadScene("Assets/Scenes/Main.scene", LoadSceneMode::Additive);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "Main");
    EXPECT_EQ(first->GetRootSceneObjects().at(0)->GetName(), "MainRoot2") << "the latest builder";
    // Loading the same path additively a second time makes another scene with the same name
    // instead of reusing the first.
    auto op = SceneManager::LoadSceneAsync("Assets/Scenes/Main.scene", LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    Frame();
    ASSERT_TRUE(op->IsDone());
    // The newest scene is the last by index. Its address is kept because the object is still read
    // after unloading.
    Scene* second = &SceneManager::GetSceneAt(SceneManager::SceneCount() - 1);
    ASSERT_NE(second, first);

    // By handle the second of two scenes called Main goes; by name it would be the first.
    auto unload = SceneManager::UnloadSceneAsync(second->GetHandle());
    ASSERT_NE(unload, nullptr);
    Frame();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_TRUE(first->IsLoaded());
    // The Scene object still reports its handle, but lookups by handle find loaded scenes only.
    EXPECT_EQ(SceneManager::GetSceneByHandle(second->GetHandle()), nullptr);

    LogCapture log;
    EXPECT_EQ(SceneManager::UnloadSceneAsync(second->GetHandle()), nullptr) << "no longer loaded";
}

namespace {

TEST_F(SceneManagerTest, ScenePathOfNamesTheRegisteredPath) {
    SceneManager::RegisterScenePath("Maps/Harbor.scene", [](Scene&) {});
    // The lookup goes by the name derived from the path. A scene registered without a path gives
    // an empty string, just as an unknown name does.
    EXPECT_EQ(SceneManager::ScenePathOf("Harbor"), "Maps/Harbor.scene");
    EXPECT_EQ(SceneManager::ScenePathOf("Level"), "") << "registered by name only";
    EXPECT_EQ(SceneManager::ScenePathOf("Nowhere"), "");
}

} // namespace
