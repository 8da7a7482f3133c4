/*
 * Checks how a wait for a scene load ends: at once when there is nothing to load or the engine
 * refuses, otherwise when the loaded event arrives in a stepped frame. The fixture registers an
 * empty scene called Level and records the names that sceneLoaded reports, so a test can tell a
 * finished wait from a load that really ran.
 */
#include "framework/core/await/SceneAwaiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/await/tests/AwaitTestSupport.h"
#include "platform/async/Task.h"
#include "platform/engine/SceneManager.h"

namespace Vorex::Core::Testing {
namespace {

using Platform::LoadSceneMode;
using Platform::SceneManager;

class SceneAwaiterTest : public AwaitTest {
protected:
    void SetUp() override {
        AwaitTest::SetUp();
        SceneManager::RegisterScene("Level", [](Platform::Scene&) {});
        loadedSubscription =
            SceneManager::sceneLoaded.Add([this](Platform::Scene& s, LoadSceneMode) { loads.push_back(s.GetName()); });
    }
    void TearDown() override {
        // The handler captures this fixture and sceneLoaded is static, so a subscription left
        // behind could call into a destroyed object.
        SceneManager::sceneLoaded.Remove(loadedSubscription);
        AwaitTest::TearDown();
    }

    std::vector<std::string> loads;
    int loadedSubscription = 0;
};

TEST_F(SceneAwaiterTest, CompletesAtOnceWithoutLoadingWhenThereIsNothingToLoad) {
    SceneManager::LoadScene("Level", LoadSceneMode::Additive);
    // Drops whatever the direct load reported, so that the final check on loads concerns the
    // awaiters alone.
    loads.clear();
    struct Case {
        const char* path;
        bool hasResult;
    };
    const Case cases[] = {
        {"", false},
        {"Scenes/Level", false}, // no scene-file extension
        {"Scenes/Level.prefab", false},
        {".scene", false},            // an extension without a name
        {"Scenes/Level.scene", true}, // loaded already
    };
    for (const auto& c : cases) {
        auto awaiter = SceneAwaiter::Create(c.path, LoadSceneMode::Additive);
        EXPECT_TRUE(awaiter->IsCompleted()) << c.path;
        EXPECT_EQ(awaiter->GetResult() != nullptr, c.hasResult) << c.path;
        int calls = 0;
        // A handler added to a completed awaiter runs inside OnCompleted, so calls is 1 before any
        // frame is stepped.
        awaiter->OnCompleted([&] { ++calls; });
        EXPECT_EQ(calls, 1) << c.path;
    }
    // Gives a load queued by mistake time to show up in loads.
    Frames(2);
    EXPECT_TRUE(loads.empty()) << "no load was started";
    EXPECT_EQ(Awaiter::CacheCount(), 0u);
}

TEST_F(SceneAwaiterTest, LoadsTheSceneAndCompletesOnItsLoadedEvent) {
    auto awaiter = SceneAwaiter::Create("Assets/Scenes/Level.scene", LoadSceneMode::Additive);
    EXPECT_FALSE(awaiter->IsCompleted());
    // While pending, the awaiter is cached under the full path it was created with, not under the
    // scene name; completion takes it out again.
    EXPECT_EQ(Awaiter::FindCached(std::string("Assets/Scenes/Level.scene")), awaiter);
    std::vector<std::string> order;
    // The result must be set before the handlers run, and they run in the order they were added: a
    // late result would put "none" first.
    awaiter->OnCompleted([&] { order.push_back(awaiter->GetResult() ? awaiter->GetResult()->GetName() : "none"); });
    awaiter->OnCompleted([&] { order.push_back("second"); });

    Frame();
    ASSERT_TRUE(awaiter->IsCompleted());
    EXPECT_EQ(order, (std::vector<std::string>{"Level", "second"}));
    EXPECT_EQ(awaiter->Result(), SceneManager::GetSceneByName("Level"));
    EXPECT_EQ(SceneManager::SceneCount(), 2) << "additive load keeps the first scene";
    EXPECT_EQ(Awaiter::CacheCount(), 0u);
}

TEST_F(SceneAwaiterTest, RefusedLoadCompletesWithTheEmptyResult) {
    // No scene called Missing is registered, so the load is refused inside Create and no frame is
    // needed.
    auto awaiter = SceneAwaiter::Create("Scenes/Missing.scene");
    EXPECT_TRUE(awaiter->IsCompleted()) << "a load the engine refuses must not leave the wait pending";
    EXPECT_EQ(awaiter->GetResult(), nullptr);
    EXPECT_EQ(Awaiter::CacheCount(), 0u);
    EXPECT_EQ(SceneManager::sceneLoaded.Count(), 1u) << "only the fixture's subscription is left";
}

// The path is taken by value because the coroutine outlives the caller's temporary string: a
// reference would dangle once the task suspends.
Platform::Task<std::string> LoadSingle(std::string path) {
    Platform::Scene* scene = co_await SceneAwaiter::Create(path, LoadSceneMode::Single);
    co_return scene ? scene->GetName() : "none";
}

TEST_F(SceneAwaiterTest, TaskAwaitsASingleLoad) {
    auto task = LoadSingle("Level.scene");
    EXPECT_FALSE(task.IsCompleted());
    Frame();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), "Level");
    // Single mode replaces the scene that was there at the start, so one remains, where the
    // additive load above ends with two.
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_EQ(&SceneManager::GetActiveScene(), SceneManager::GetSceneByName("Level"));
}

} // namespace
} // namespace Vorex::Core::Testing
