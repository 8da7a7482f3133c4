// The facade's operation factories: they sit beside the operations they make, which start their loads through
// the facade, so that the facade itself includes none of them.
#include <utility>

#include "framework/asset/listener/AssetLoadListener.h"
#include "framework/asset/listener/SceneLoadListener.h"
#include "framework/asset/manager/AssetManager.h"
#include "framework/asset/operation/AssetAsyncAwaitOperation.h"
#include "framework/asset/operation/AssetLoadOperation.h"
#include "framework/asset/operation/InstantiateOperation.h"
#include "framework/asset/operation/SceneAsyncAwaitOperation.h"
#include "framework/asset/operation/UnloadSceneAsyncAwaitOperation.h"
#include "platform/engine/Transform.h"

namespace Vorex::Framework::Asset {

// The load has already been started when this returns. `complete` may be empty; SetComplete then
// adds nothing and the caller can wait on the operation instead.
std::shared_ptr<AssetLoadOperation> AssetManager::CreateAssetLoadOperation(const std::string& path, Type type,
                                                                           const AssetLoadCompleted& complete) {
    return AssetLoadOperation::Create(path, type, complete);
}

// Differs from the ordinary factory only in the operation's type, whose LoadFunction override
// calls LoadAssetUrgent.
std::shared_ptr<AssetLoadOperationUgent>
AssetManager::CreateAssetLoadOperationUrgent(const std::string& path, Type type, const AssetLoadCompleted& complete) {
    return AssetLoadOperationUgent::Create(path, type, complete);
}

// The listener factory is passed as a function pointer and asked once per load. When it returns a
// listener, the load goes through LoadAssetWatched; when it returns null, through LoadAssetAsync.
std::shared_ptr<AssetAsyncAwaitOperation> AssetManager::CreateAssetAsyncAwaitOperation(const std::string& path,
                                                                                       Type type) {
    return AssetAsyncAwaitOperation::Create(path, type, false, &GetAsyncLoadAssetListener);
}

// The `true` chooses the urgent load. It is also handed to LoadAssetWatched, so a load with a
// listener keeps its urgency.
std::shared_ptr<AssetAsyncAwaitOperation> AssetManager::CreateAssetAsyncAwaitOperationUrgent(const std::string& path,
                                                                                             Type type) {
    return AssetAsyncAwaitOperation::Create(path, type, true, &GetAsyncLoadAssetListener);
}

// Scenes have a listener factory of their own. The progress callback is taken by value and moved
// on, so the caller's copy is not touched.
std::shared_ptr<SceneAsyncAwaitOperation>
AssetManager::CreateSceneAsyncAwaitOperation(const std::string& path, Platform::LoadSceneMode loadMode,
                                             std::function<void(float)> onLoadProgressCallback) {
    return SceneAsyncAwaitOperation::Create(path, loadMode, &GetAsyncLoadSceneListener,
                                            std::move(onLoadProgressCallback));
}

// Unlike the scene load above, this takes neither a listener factory nor a progress callback.
std::shared_ptr<UnloadSceneAsyncAwaitOperation>
AssetManager::CreateUnloadSceneAsyncAwaitOperation(const std::string& path) {
    return UnloadSceneAsyncAwaitOperation::Create(path);
}

// With `instantiateInWorldSpace` true, the pose is applied before the copy is attached to
// `parent`. A null `parent` is allowed and skips the attaching.
std::shared_ptr<InstantiateOperation>
AssetManager::InstantiateTemplateAsync(const std::string& path, Platform::Vector3 position,
                                       Platform::Quaternion rotation, Platform::Vector3 scale,
                                       std::shared_ptr<Platform::Transform> parent, bool instantiateInWorldSpace,
                                       const InstantiateCompleted& completeAction) {
    return InstantiateOperation::Create(path, position, rotation, scale, std::move(parent), instantiateInWorldSpace,
                                        completeAction);
}

// This overload takes no pose. `tranform2Parent` has an effect only together with a non-null
// parent: the operation then fills in zero position, identity rotation and unit scale.
std::shared_ptr<InstantiateOperation>
AssetManager::InstantiateTemplateAsync(const std::string& path, std::shared_ptr<Platform::Transform> parent,
                                       bool tranform2Parent, const InstantiateCompleted& completeAction) {
    return InstantiateOperation::Create(path, std::move(parent), tranform2Parent, completeAction);
}

} // namespace Vorex::Framework::Asset
