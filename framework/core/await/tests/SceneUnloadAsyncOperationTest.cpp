/*
 * Checks that an unload operation ends its wait whether the engine unloads the scene, refuses to,
 * or has nothing left to unload. A routine can yield the operation, and callers can attach
 * handlers to it; both depend on the same done state, which the tests move forward by stepping
 * frames.
 */
#include "framework/core/await/SceneUnloadAsyncOperation.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/await/SceneExtensions.h"
#include "framework/core/await/tests/AwaitTestSupport.h"
#include "platform/async/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace Vorex::Core::Testing {
namespace {

using Platform::SceneManager;
using SceneUnloadAsyncOperationTest = AwaitTest;

// The routine keeps references, so the scene and both result variables must outlive it. It records
// the frame and the loaded state right after the yield, before anything else can change them.
Platform::Routine UnloadInRoutine(Platform::Scene& scene, int& resumedAt, bool& loadedAtResume) {
    auto operation = SceneExtensions::Unload(scene);
    co_yield operation;
    resumedAt = Platform::Time::FrameCount();
    loadedAtResume = scene.IsLoaded();
}

TEST_F(SceneUnloadAsyncOperationTest, RoutineResumesAfterTheSceneIsUnloaded) {
    SceneManager::RegisterScene("Level", [](Platform::Scene&) {});
    Platform::Scene& level = *SceneManager::LoadScene("Level", Platform::LoadSceneMode::Additive);
    int resumedAt = -1;
    bool loadedAtResume = true;
    Platform::StartRoutine(owner, UnloadInRoutine(level, resumedAt, loadedAtResume));
    Frame(); // the unload happens in EarlyUpdate, before the routine is checked in Update
    // The first stepped frame has number 0, so 0 means the routine resumed in the very frame of
    // the unload, and -1 would mean it never did.
    EXPECT_EQ(resumedAt, 0);
    EXPECT_FALSE(loadedAtResume);
    EXPECT_EQ(SceneManager::sceneUnloaded.Count(), 0u) << "the operation unsubscribed";
}

TEST_F(SceneUnloadAsyncOperationTest, RaisesCompletedOnceWithItself) {
    SceneManager::RegisterScene("Level", [](Platform::Scene&) {});
    Platform::Scene& level = *SceneManager::LoadScene("Level", Platform::LoadSceneMode::Additive);
    auto operation = SceneExtensions::Unload(level);
    int calls = 0;
    SceneUnloadAsyncOperation* raisedWith = nullptr;
    operation->AddCompleted([&](SceneUnloadAsyncOperation& op) {
        ++calls;
        raisedWith = &op;
        EXPECT_TRUE(op.IsDone());
    });
    int removed = operation->AddCompleted([&](SceneUnloadAsyncOperation&) { ADD_FAILURE() << "removed handler ran"; });
    // The removal comes before any frame, while the operation is still pending, so the handler
    // must not run at all.
    EXPECT_TRUE(operation->RemoveCompleted(removed));
    EXPECT_TRUE(operation->KeepWaiting());
    // One frame is enough for the unload; the other two would expose a handler that is raised
    // again, as calls above 1.
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(raisedWith, operation.get());
    EXPECT_FALSE(operation->KeepWaiting());

    int late = 0;
    operation->AddCompleted([&](SceneUnloadAsyncOperation&) { ++late; });
    EXPECT_EQ(late, 1) << "a handler added once done runs at once";
}

TEST_F(SceneUnloadAsyncOperationTest, EndsEvenWhenTheEngineDoesNotUnload) {
    Platform::Scene& main = SceneManager::GetActiveScene();
    auto last = SceneExtensions::Unload(main); // the last loaded scene is never unloaded
    // The refusal is not reported at once: the operation stays pending until a frame has passed.
    EXPECT_FALSE(last->IsDone());
    Frame();
    EXPECT_TRUE(last->IsDone()) << "a refused unload must not leave its waiters hanging";
    EXPECT_TRUE(main.IsLoaded());

    SceneManager::RegisterScene("Level", [](Platform::Scene&) {});
    Platform::Scene& first = *SceneManager::LoadScene("Level", Platform::LoadSceneMode::Additive);
    // Unloading first before loading second leaves two scene objects with the name Level, only one
    // of them loaded. An unload that looked its scene up by name would hit second.
    SceneManager::UnloadScene(first);
    Platform::Scene& second = *SceneManager::LoadScene("Level", Platform::LoadSceneMode::Additive);
    auto gone = SceneExtensions::Unload(first);
    EXPECT_TRUE(gone->IsDone()) << "an unloaded scene is done at once";
    Frame();
    EXPECT_TRUE(second.IsLoaded()) << "the same-named scene loaded later is left alone";
}

} // namespace
} // namespace Vorex::Core::Testing
