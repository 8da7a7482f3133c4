// The names the loader receives: asset calls the lower-cased file name, scene calls the file name with its
// case, and the object-returning calls, GetAssetStatus, IsSceneLoaded and the handle-based unloads the path as
// given. One row per facade call that reaches the loader with a name.
#include <gtest/gtest.h>

#include <functional>

#include "framework/asset/manager/SceneLoadOperation.h"
#include "framework/asset/operation/AssetAsyncAwaitOperation.h"
#include "framework/asset/operation/AssetLoadOperation.h"
#include "framework/asset/operation/InstantiateOperation.h"
#include "framework/asset/operation/SceneAsyncAwaitOperation.h"
#include "framework/asset/operation/UnloadSceneAsyncAwaitOperation.h"
#include "framework/asset/tests/AssetFixture.h"
#include "platform/async/Routine.h"
#include "platform/testing/NamedCase.h"

namespace Vorex::Testing::AssetTest {
namespace {

using Platform::LoadSceneMode;

// Drives the facade through a table of closures and compares the first call that the recording
// loader receives with an expected text built by Call. The sample paths mix both separators and
// upper and lower case, so a skipped folder strip or a wrong case change shows up in the recorded
// name. Each row starts from a fresh fixture with a bundle loader. A separate test follows one
// polled scene operation from its creation through two progress reports made by hand.
constexpr const char* kAsset = "UI\\Icons/Sword.PNG";
// Scene calls that shorten the path turn this into "Battle_Hall.scene": both kinds of separator
// end a folder, and the capitals stay. The asset path above becomes "sword.png".
constexpr const char* kScene = "Assets\\Scenes/Battle_Hall.scene";
// These two stay above the table: its rows copy them into their expected texts during start-up,
// and objects in one file are initialised in order of definition.
const Type kObject = typeid(Platform::Object);
const Type kSceneObject = typeid(Platform::SceneObject);

// Runs the overloads that return a routine. The test reads the recorded calls straight after this
// returns, so the routine has to reach the loader during StartRoutine, without an engine step.
void Start(Platform::Routine routine) {
    Platform::StartRoutine(Core::VorexCore::InstancePtr(), std::move(routine));
}

struct KeyCase : NamedCase {
    // Runs inside the test body, once the loader exists. Results are dropped, because only what
    // reaches the loader matters here.
    std::function<void()> call;
    std::string expected;
};

// The argument types choose between the LoadSceneAsync overloads: a std::string path with a mode
// picks the routine, a callback and its parameter pick the callback form, and a std::any alone as
// third argument picks the polled operation. Changing an argument's type can therefore move a row
// to another overload with a different name rule. Rows that pass no type expect kObject, except
// InstantiateTemplateAsync, which asks for kSceneObject.
const KeyCase kKeyCases[] = {
    {{"LoadAsset"}, [] { AssetManager::LoadAsset(kAsset); }, Call("LoadAsset", "sword.png", kObject)},
    {{"LoadAssetTyped"},
     [] { AssetManager::LoadAsset(kAsset, kSceneObject); },
     Call("LoadAsset", "sword.png", kSceneObject)},
    {{"LoadAssetWithoutFolders"},
     [] { AssetManager::LoadAsset("Sword.Png"); },
     Call("LoadAsset", "sword.png", kObject)},
    {{"LoadAssetAsync"},
     [] { AssetManager::LoadAssetAsync(kAsset, nullptr, {}); },
     Call("LoadAssetAsync", "sword.png", kObject)},
    {{"LoadAssetUrgent"},
     [] { AssetManager::LoadAssetUrgent(kAsset, kSceneObject, nullptr, {}); },
     Call("LoadAssetUrgent", "sword.png", kSceneObject)},
    {{"GetAssetInCache"}, [] { AssetManager::GetAssetInCache(kAsset); }, Call("GetAssetInCache", "sword.png")},
    {{"IsAssetCached"}, [] { AssetManager::IsAssetCached(kAsset); }, Call("IsAssetCached", "sword.png")},
    {{"AssetLoadOperation"},
     [] { AssetManager::CreateAssetLoadOperation(kAsset, kObject, {}); },
     Call("LoadAssetAsync", "sword.png", kObject)},
    {{"AssetLoadOperationUrgent"},
     [] { AssetManager::CreateAssetLoadOperationUrgent(kAsset, kObject, {}); },
     Call("LoadAssetUrgent", "sword.png", kObject)},
    {{"AssetAsyncAwaitOperation"},
     [] { AssetManager::CreateAssetAsyncAwaitOperation(kAsset, kObject); },
     Call("LoadAssetAsync", "sword.png", kObject)},
    {{"AssetAsyncAwaitOperationUrgent"},
     [] { AssetManager::CreateAssetAsyncAwaitOperationUrgent(kAsset, kObject); },
     Call("LoadAssetUrgent", "sword.png", kObject)},
    {{"InstantiateTemplateAsync"},
     [] { AssetManager::InstantiateTemplateAsync(kAsset, nullptr, false, {}); },
     Call("LoadAssetAsync", "sword.png", kSceneObject)},
    {{"LoadScene"},
     [] { AssetManager::LoadScene(kScene, LoadSceneMode::Single); },
     Call("LoadScene", "Battle_Hall.scene", LoadSceneMode::Single)},
    {{"LoadSceneAsyncCallback"},
     [] { AssetManager::LoadSceneAsync(kScene, LoadSceneMode::Additive, nullptr, {}); },
     Call("LoadSceneAsync", "Battle_Hall.scene", LoadSceneMode::Additive)},
    {{"LoadSceneAsyncRoutine"},
     [] { Start(AssetManager::LoadSceneAsync(std::string(kScene), LoadSceneMode::Single)); },
     Call("LoadSceneAsyncRoutine", "Battle_Hall.scene", LoadSceneMode::Single)},
    {{"SceneAsyncAwaitOperation"},
     [] { AssetManager::CreateSceneAsyncAwaitOperation(kScene, LoadSceneMode::Single, nullptr); },
     Call("LoadSceneAsync", "Battle_Hall.scene", LoadSceneMode::Single)},
    // The polled scene operation hands the loader the full path.
    {{"SceneLoadOperationFullPath"},
     [] { AssetManager::LoadSceneAsync(kScene, LoadSceneMode::Single, std::any(1)); },
     Call("LoadSceneAsync", kScene, LoadSceneMode::Single)},
    {{"UnloadSceneAsync"},
     [] { AssetManager::UnloadSceneAsync(kScene, nullptr, {}); },
     Call("UnloadSceneAsync", "Battle_Hall.scene")},
    {{"UnloadSceneAsyncRoutine"},
     [] { Start(AssetManager::UnloadSceneAsync(std::string(kScene))); },
     Call("UnloadSceneAsyncRoutine", "Battle_Hall.scene")},
    {{"UnloadSceneAsyncAwaitOperation"},
     [] { AssetManager::CreateUnloadSceneAsyncAwaitOperation(kScene); },
     Call("UnloadSceneAsync", "Battle_Hall.scene")},
    {{"UnloadSceneByHandle"},
     [] { AssetManager::UnloadSceneAsync(7, kScene, nullptr, {}); },
     Call("UnloadSceneAsync", 7, kScene)},
    {{"UnloadSceneByHandleRoutine"},
     [] { Start(AssetManager::UnloadSceneAsync(7, std::string(kScene))); },
     Call("UnloadSceneAsyncRoutine", 7, kScene)},
    {{"IsSceneLoaded"}, [] { AssetManager::IsSceneLoaded(kScene); }, Call("IsSceneLoaded", kScene)},
    {{"GetAssetStatus"},
     [] { AssetManager::GetAssetStatus(kAsset, kObject); },
     Call("GetAssetStatus", kAsset, kObject)},
    {{"GetAsset"}, [] { AssetManager::GetAsset(kAsset); }, Call("LoadAsset", kAsset, kObject)},
    {{"GetAssetTyped"}, [] { AssetManager::GetAsset(kAsset, kSceneObject); }, Call("LoadAsset", kAsset, kSceneObject)},
    {{"GetAssetAsync"},
     [] { AssetManager::GetAssetAsync(kAsset, nullptr, {}); },
     Call("LoadAssetAsync", kAsset, kObject)},
    {{"GetAssetAsyncUrgent"},
     [] { AssetManager::GetAssetAsyncUrgent(kAsset, kSceneObject, nullptr, {}); },
     Call("LoadAssetUrgent", kAsset, kSceneObject)},
};

class KeyRule : public AssetFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRule, TheLoaderReceivesTheStatedName) {
    StartPackages();
    auto loader = InitWith(AssetLoaderType::AssetBundle);
    // Drops whatever Init recorded, so that front() below is the first call made by the row.
    loader->calls.clear();
    GetParam().call();
    // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop here if
    // nothing reached the loader.
    ASSERT_FALSE(loader->calls.empty());
    // Only the first call is compared; a row may cause further loader calls without failing.
    EXPECT_EQ(loader->calls.front(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Calls, KeyRule, ::testing::ValuesIn(kKeyCases), CaseName{});

using SceneLoadOperationTest = AssetFixture;

// The loader keeps the scene callback instead of finishing the load, which lets the test play the
// loader's part and report progress itself.
TEST_F(SceneLoadOperationTest, LogsTheFullPathAndFollowsTheLoad) {
    StartPackages();
    auto loader = InitWith(AssetLoaderType::AssetBundle);
    // The std::any is the caller's own value: the operation hands it back unchanged through
    // Param().
    auto operation = AssetManager::LoadSceneAsync(kScene, LoadSceneMode::Single, std::any(5));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, std::string(AssetManager::kLoadAsync) + kScene));
    EXPECT_EQ(std::any_cast<int>(operation->Param()), 5);
    ASSERT_EQ(loader->pendingScenes.size(), 1u);
    // A report with false leaves the operation unfinished but updates its progress. 0.5 has an
    // exact float value, so the plain equality below is reliable.
    loader->pendingScenes[0].callback(false, 0.5f, {});
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(operation->Progress(), 0.5f);
    // The same callback is called again, this time with true, and that ends the operation.
    loader->pendingScenes[0].callback(true, 1.0f, {});
    EXPECT_TRUE(operation->IsDone());
    // IsDone() and Completed() are separate: after a finished load whose last callback argument
    // was empty, the first is true and the second still false.
    EXPECT_FALSE(operation->Completed());
}

} // namespace
} // namespace Vorex::Testing::AssetTest
